/*
 * Exercises the static AudioManager across its pools: who gets an item, when a request is dropped,
 * and how stopping, fading, muting and the chat voice act on several pools at once. A request
 * names a record, the record's player_id picks the pool, and the pool reuses an idle item or adds
 * one up to its limit. Before init() there are no pools and a separate set of login items serves
 * instead. The manager's state is static, so the order of init(), play and dispose() matters
 * within a test.
 */
#include "world/AudioManager.h"

#include "SoundFixture.h"
#include "world/QOR_AudioDefine.h"

class AudioManagerTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Several records share the file "long", so starts("long") counts the starts of all of
        // them, while pool items and stop() go by record id. "far" names a channel that has no
        // pool.
        sounds(
            R"({"bgm_a": {"fileName": "bgm_a", "play_rate": 100, "kind": 1, "player_id": 1, "loop": 1},
                   "bgm_b": {"fileName": "bgm_b", "play_rate": 100, "kind": 1, "player_id": 1, "loop": 1},
                   "hit": {"fileName": "hit", "play_rate": 100, "kind": 2, "player_id": 3},
                   "long": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 3},
                   "chime": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 3, "unique": 1},
                   "ui": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 4},
                   "npc": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 5},
                   "crowd": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 6},
                   "wind": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 2,
                            "minDistance": 3, "maxDistance": 20, "px": 40, "py": 60},
                   "greet": {"fileName": "long", "play_rate": 100, "kind": 3, "player_id": 5},
                   "far": {"fileName": "long", "play_rate": 100, "kind": 2, "player_id": 9}})");
        // Five seconds outlasts the short waits in the tests, so these sounds end there by being
        // stopped or replaced and keep their items busy until then.
        for (const char* file : {"bgm_a", "bgm_b", "long", "login_click", "10001", "createrole"}) {
            clip(file, 5);
        }
        clip("hit", 0.2);
        clip("voice", 1);
    }
    // Delivers the clip right after the request; without arrive() the item would still be loading
    // and no start would be recorded.
    void play(const std::string& id) {
        AudioManager::play(id);
        arrive();
    }
    void play(const std::string& id, const std::string& owner) {
        AudioManager::play(id, owner);
        arrive();
    }
    void playForReset(const std::string& id, const std::string& owner, bool mustGet) {
        AudioManager::playForReset(id, owner, mustGet);
        arrive();
    }
    // A voice clip as the scripts hand it over.
    static std::shared_ptr<const engine::AudioClip> voice() {
        return engine::AudioClip::fromBytes("voice", wavClip(1));
    }
    // Counts the items attached to one host, which shows whether the manager really removed
    // components or just emptied its lists.
    static int items(engine::GameObject* host) {
        return static_cast<int>(host->getComponents<AudioItem>().size());
    }
    int soundCount() const { return static_cast<int>(recorder->soundingCount()); }
};

// Each identifier goes through all three request paths, since a check made in one of them would
// not cover the others. No item may be left behind on the camera.
TEST_F(AudioManagerTest, EmptyUnknownAndRefusedIdentifiersPlayNothing) {
    AudioManager::init();
    for (const char* id : {"", "unknown", "far"}) {
        play(id);
        play(id, "owner");
        playForReset(id, "owner", true);
    }
    EXPECT_EQ(items(camera), 0);
    EXPECT_TRUE(recorder->entries().empty());
    EXPECT_TRUE(logged("sound far dropped: channel 9 is outside 0..6"));
}

// Background music has one item, so a second track takes it over instead of overlapping the first.
// The pool keeps size 1 and one sound is heard.
TEST_F(AudioManagerTest, BackgroundPoolReplacesItsSoundOnTheSameItem) {
    AudioManager::init();
    play("bgm_a");
    play("bgm_b");
    ASSERT_EQ(poolSize(1), 1u);
    EXPECT_EQ(poolItem(1, 0)->id(), "bgm_b");
    EXPECT_EQ(soundCount(), 1);
    EXPECT_EQ(starts("bgm_b"), 1);
    EXPECT_TRUE(AudioManager::isPlaying(1, "bgm_b"));
    EXPECT_FALSE(AudioManager::isPlaying(1, "bgm_a"));
}

TEST_F(AudioManagerTest, EffectPoolsTakeIdleItemsUpToTheirLimit) {
    // With a limit of 2 the third request for "long" finds both items busy and is dropped, leaving
    // two starts.
    limits(2);
    AudioManager::init();
    play("long");
    play("long");
    play("long");
    EXPECT_EQ(poolSize(3), 2u);
    EXPECT_EQ(starts("long"), 2);
    // A finished sound leaves its item idle for the next one.
    play("hit");
    EXPECT_EQ(starts("hit"), 0);
    // No id matches the whole pool, and false keeps the stopped items, which then serve the two
    // "hit" requests without any growth.
    AudioManager::stop(3, std::nullopt, false);
    play("hit");
    play("hit");
    EXPECT_EQ(starts("hit"), 2);
    // "hit" lasts 0.2 s, so both items are idle again and the next two requests bring the starts
    // of "long" from 2 to 4.
    run(0.5);
    play("long");
    play("long");
    EXPECT_EQ(poolSize(3), 2u);
    EXPECT_EQ(starts("long"), 4);
    // A full pool grows past its limit only for an owner's request with mustGet.
    playForReset("long", "boss", false);
    EXPECT_EQ(starts("long"), 4);
    playForReset("long", "boss", true);
    EXPECT_EQ(poolSize(3), 3u);
    EXPECT_EQ(starts("long"), 5);
}

// An unreadable limit is logged and acts as 0, so an ordinary request gets no item. A request with
// mustGet still adds one, since it is allowed past the limit.
TEST_F(AudioManagerTest, PoolLimitThatIsNotANumberAllowsNoGrowth) {
    QOR_ConfigManager::getInstance().putTable(
        "common_cfg", *engine::JsonReader::parse(R"({"sound_3": {"value": "many"}})"));
    AudioManager::init();
    play("long");
    EXPECT_EQ(poolSize(3), 0u);
    EXPECT_TRUE(logged("common_cfg: sound pool limit"));
    playForReset("long", "boss", true);
    EXPECT_EQ(poolSize(3), 1u);
}

TEST_F(AudioManagerTest, UniqueSoundIsNotStartedTwiceInItsPool) {
    AudioManager::init();
    play("chime");
    play("chime");
    EXPECT_EQ(poolSize(3), 1u);
    play("long");
    play("long");
    EXPECT_EQ(poolSize(3), 3u);
    // One start from "chime", which plays the same file, plus two from "long". The repeated
    // "chime" added none, while "long" is not unique and may overlap itself.
    EXPECT_EQ(starts("long"), 3);
    AudioManager::stop(3, "chime", false);
    play("chime");
    EXPECT_EQ(starts("long"), 4);
}

// With an owner, play() leaves a sound that is still running alone, while playForReset() replaces
// it on the same item. Ownership is looked up per pool, and an empty owner counts as no owner, so
// it neither matches nor starts a sound.
TEST_F(AudioManagerTest, OwnerRequestsWaitForTheOwnersSoundAndResetRestartsIt) {
    AudioManager::init();
    play("long", "npc1");
    play("long", "npc1");
    EXPECT_EQ(starts("long"), 1);
    EXPECT_TRUE(AudioManager::isOwnerPlaying(3, "npc1"));
    EXPECT_FALSE(AudioManager::isOwnerPlaying(3, ""));
    EXPECT_FALSE(AudioManager::isOwnerPlaying(4, "npc1"));
    play("long", "npc2");
    EXPECT_EQ(starts("long"), 2);

    AudioItem* own = poolItem(3, 0);
    // npc1 already holds item 0, so the new sound goes there and the pool stays at 2 even though
    // both items were busy.
    playForReset("hit", "npc1", false);
    EXPECT_EQ(poolSize(3), 2u);
    EXPECT_EQ(own->id(), "hit");
    EXPECT_TRUE(own->isPlaying());
    EXPECT_EQ(own->ownerId(), "npc1");
    playForReset("hit", "", true);
    EXPECT_EQ(starts("hit"), 1);
}

// Login clicks share a list of up to three items, and login music has one item of its own.
// Ordinary records are ignored until init(), apart from playForReset(), which borrows from the
// login list.
TEST_F(AudioManagerTest, BeforeInitOnlyTheLoginItemsPlay) {
    play("bgm_a");
    play("long", "npc1");
    EXPECT_EQ(items(camera), 0);

    // Three clicks fill the list and the fourth finds no idle item, so it is dropped.
    for (int i = 0; i < 4; ++i) play("LOGIN_CLICK");
    EXPECT_EQ(AudioManager::loginList.size(), 3u);
    EXPECT_EQ(starts("login_click"), 3);
    // Owner requests share the list: a fourth while all play needs mustGet.
    playForReset("long", "npc1", false);
    EXPECT_EQ(starts("long"), 0);
    playForReset("long", "npc1", true);
    EXPECT_EQ(AudioManager::loginList.size(), 4u);
    EXPECT_EQ(starts("long"), 1);
    // npc1 now has an item in the list, so its sound is restarted there: a second start, but no
    // fifth item.
    playForReset("long", "npc1", false);
    EXPECT_EQ(starts("long"), 2);
    EXPECT_EQ(AudioManager::loginList.size(), 4u);

    // The second background replaces the first on the same item, so the camera holds four list
    // items plus this one, five in all.
    play("LOGIN_WIN_BG");
    play("CREATE_ROLE_BG");
    ASSERT_TRUE(AudioManager::loginBgItem);
    EXPECT_EQ(AudioManager::loginBgItem->id(), "CREATE_ROLE_BG");
    EXPECT_EQ(starts("10001"), 1);
    EXPECT_EQ(starts("createrole"), 1);
    EXPECT_EQ(items(camera), 5);

    // init() hands over from the login items to the pools, so it clears both the list and the
    // background item. tick() lets the component removal finish before the count.
    AudioManager::init();
    tick();
    EXPECT_EQ(items(camera), 0);
    EXPECT_FALSE(AudioManager::loginBgItem);
    EXPECT_TRUE(AudioManager::loginList.empty());
    EXPECT_EQ(soundCount(), 0);
}

// Items need a camera object to live on. Without it both the login path and the pools must drop
// requests, even with mustGet.
TEST_F(AudioManagerTest, NothingPlaysWithoutTheCameraObjects) {
    engine::Object::destroy(camera);
    tick();
    play("LOGIN_CLICK");
    playForReset("long", "npc1", true);
    AudioManager::init();
    play("bgm_a");
    play("long", "npc1");
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(AudioManagerTest, PositionedSceneSoundsGetTheirOwnObjectsWithoutALimit) {
    play("wind");
    EXPECT_EQ(engine::GameObject::find("wind"), nullptr);
    // A limit of 1 would stop the second "wind" in an ordinary pool. Channel 2 ignores it and
    // creates a separate object for each request.
    limits(1);
    AudioManager::init();
    play("wind");
    play("wind");
    ASSERT_EQ(poolSize(2), 2u);
    AudioItem* wind = poolItem(2, 0);
    EXPECT_NE(wind->gameObject(), camera);
    EXPECT_EQ(wind->gameObject()->name(), "wind");
    // The record's px and py lie on the ground plane, so py 60 becomes z and the height stays 0.
    EXPECT_EQ(wind->transform()->position(), (engine::Vector3{40, 0, 60}));
    engine::AudioSource* source = wind->audioSource();
    EXPECT_FLOAT_EQ(source->minDistance(), 3);
    EXPECT_FLOAT_EQ(source->maxDistance(), 20);
    EXPECT_EQ(source->rolloffMode(), engine::AudioRolloffMode::Linear);
    EXPECT_FLOAT_EQ(source->dopplerLevel(), 0);
    EXPECT_TRUE(wind->isPlaying());

    // The scene change's clean-up of the positioned sounds.
    AudioManager::stop(2, std::nullopt, true);
    tick();
    EXPECT_EQ(poolSize(2), 0u);
    EXPECT_EQ(engine::GameObject::find("wind"), nullptr);
    EXPECT_EQ(soundCount(), 0);
}

TEST_F(AudioManagerTest, StopWithDisposeTakesOutOnlyTheMatchingItemsOfThatPool) {
    AudioManager::init();
    play("long");
    play("hit");
    play("long");
    play("ui");
    // The matches sit at both ends of long, hit, long, so removing them while walking the pool
    // must not skip or take the item between.
    AudioManager::stop(3, "long", true);
    tick();
    ASSERT_EQ(poolSize(3), 1u);
    EXPECT_EQ(poolItem(3, 0)->id(), "hit");
    EXPECT_EQ(poolSize(4), 1u);
    EXPECT_TRUE(poolItem(4, 0)->isPlaying());
    // "ui" plays the file "long" but has another id, so this call must leave it running.
    AudioManager::stop(4, "long", false);
    EXPECT_EQ(poolSize(4), 1u);
    EXPECT_TRUE(poolItem(4, 0)->isPlaying());
    AudioManager::stop(4, "ui", false);
    EXPECT_FALSE(poolItem(4, 0)->isPlaying());
    EXPECT_EQ(poolSize(4), 1u);
}

// A chat voice takes pool 0, mutes the other pools and holds back volume changes until a timer
// finds its end time passed. The timeline is a voice at 0 s, a second one at 2 s, a check at 4.5 s
// before the end at 5 s, and a check at 7 s, after it.
TEST_F(AudioManagerTest, ChatVoiceMutesTheOtherPoolsUntilItsFirstEndTime) {
    AudioManager::init();
    play("bgm_a");
    play("ui");
    play("greet");
    // Set low on purpose: a voice scaled by this setting would come out far below the 1 expected
    // further down.
    PlayerData::getInstance().setMusicVolume(10);
    AudioManager::play(voice(), 2);
    AudioItem* chat = AudioManager::chatAS.get();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat, poolItem(0, 0));
    EXPECT_TRUE(AudioManager::isPlayingVioce);
    EXPECT_TRUE(chat->isPlaying());
    EXPECT_FALSE(chat->mute());
    // No record: the voice is not scaled by the user's settings.
    EXPECT_FLOAT_EQ(chat->audioSource()->volume(), 1);
    for (int type : {1, 4, 5}) EXPECT_TRUE(poolItem(type, 0)->mute()) << type;

    // Changes across pools wait until the voice is over.
    AudioManager::allMusicDownTo(0.2f, -1, false, false);
    EXPECT_FLOAT_EQ(poolItem(1, 0)->volume(), 1);
    run(2);
    // A second clip keeps the first clip's end time.
    AudioManager::play(voice(), 10);
    run(2.5);
    EXPECT_TRUE(AudioManager::isPlayingVioce);
    EXPECT_TRUE(poolItem(4, 0)->mute());
    // The one-second timer ends it within a second of its 5 s, long before the second clip's.
    run(2.5);
    EXPECT_FALSE(AudioManager::isPlayingVioce);
    EXPECT_FALSE(AudioManager::chatAS);
    EXPECT_FALSE(chat->isPlaying());
    for (int type : {1, 4, 5}) EXPECT_FALSE(poolItem(type, 0)->mute()) << type;
    // The finished voice must also take its handler off the timer, or it would go on firing with
    // no voice to end.
    EXPECT_EQ(QOR_FrameTimerManager::getTimer(AudioManager::kChatTimer)->size(), 0u);
}

// There is no init() here, so pool 0 does not exist. The playing flag must stay false, because
// while it is set the changes across pools are held back.
TEST_F(AudioManagerTest, ChatVoiceNeedsItsPool) {
    AudioManager::play(voice(), 1);
    AudioManager::play(nullptr, 1);
    EXPECT_FALSE(AudioManager::isPlayingVioce);
    EXPECT_TRUE(recorder->entries().empty());
}

TEST_F(AudioManagerTest, AllMusicDownToSetsOrFadesOnePoolOrAllButTheChatPool) {
    AudioManager::init();
    play("bgm_a");
    play("long");
    play("npc");
    // Gives pool 0 an item to compare with. The handlers run before the volume changes, which a
    // voice still in progress would hold back.
    AudioManager::play(voice(), 0);
    AudioManager::msgHandler();
    AudioManager::msgOver();

    // -1 addresses all pools but the chat pool. Without a fade the volume is set at once, and the
    // sounds keep playing although the third argument asks for a stop.
    AudioManager::allMusicDownTo(0, -1, true, false);
    for (int type : {1, 3, 5}) {
        EXPECT_FLOAT_EQ(poolItem(type, 0)->volume(), 0) << type;
        EXPECT_TRUE(poolItem(type, 0)->isPlaying()) << type;
    }
    EXPECT_FLOAT_EQ(poolItem(0, 0)->volume(), 1);

    AudioManager::allMusicDownTo(1, 1, false, true);
    // Five steps of 0.05 from 0 give 0.25. Pool 3 stays at 0 because the call names pool 1 alone.
    run(0.55);
    EXPECT_NEAR(poolItem(1, 0)->volume(), 0.25, 0.051);
    EXPECT_FLOAT_EQ(poolItem(3, 0)->volume(), 0);
    run(2);
    EXPECT_FLOAT_EQ(poolItem(1, 0)->volume(), 1);
    AudioManager::allMusicDownTo(0, 1, true, true);
    // Twenty steps down from 1 take 2 s, and with the third argument true the sound is stopped at
    // the end of the fade.
    run(2.2);
    EXPECT_FALSE(poolItem(1, 0)->isPlaying());
    // A pool that does not exist is passed by.
    AudioManager::allMusicDownTo(0, 8, false, false);
}

TEST_F(AudioManagerTest, MuteAndFadeAcrossPoolsLeaveTheChatPoolAlone) {
    AudioManager::init();
    play("bgm_a");
    play("npc");
    AudioManager::play(voice(), 0);
    AudioManager::msgHandler();
    AudioItem* chat = poolItem(0, 0);
    // Looping keeps the chat item sounding through the waits below, so an unmuted, full-volume
    // result is not just that of an idle item.
    chat->audioSource()->setLoop(true);
    chat->play(0);

    AudioManager::muteAllMusic();
    EXPECT_TRUE(poolItem(1, 0)->mute());
    EXPECT_FALSE(chat->mute());
    AudioManager::playAllMusic();
    EXPECT_FALSE(poolItem(5, 0)->mute());
    AudioManager::muteAllMusicByFadeOut();
    run(1.1);
    EXPECT_TRUE(poolItem(1, 0)->mute());
    EXPECT_TRUE(poolItem(5, 0)->mute());
    EXPECT_FALSE(chat->mute());
    EXPECT_FLOAT_EQ(chat->volume(), 1);
    // The mute is lifted at once, while the volume climbs from about 0.5 in ten steps and so needs
    // the 1.1 s that follow.
    AudioManager::muteAllMusicByFadeIn();
    EXPECT_FALSE(poolItem(1, 0)->mute());
    run(1.1);
    EXPECT_FLOAT_EQ(poolItem(5, 0)->volume(), 1);
}

// Pools 1, 2 and 4 move to 1 * 0.7 = 0.7. Pools 3 and 5 keep the volumes they started with, 0.5 *
// 0.4 = 0.2 and 0.5 * 0.7 = 0.35, although the setting behind them has changed too.
TEST_F(AudioManagerTest, ResetMusicVolumeReappliesPoolsOneTwoAndFourOnly) {
    AudioManager::init();
    for (const char* id : {"bgm_a", "wind", "ui", "long", "npc"}) play(id);
    PlayerData::getInstance().setMusicVolume(100);
    PlayerData::getInstance().setEffectVolume(100);
    AudioManager::resetMosicVolumn();
    EXPECT_FLOAT_EQ(poolItem(1, 0)->audioSource()->volume(), 0.7f);
    EXPECT_FLOAT_EQ(poolItem(2, 0)->audioSource()->volume(), 0.7f);
    EXPECT_FLOAT_EQ(poolItem(4, 0)->audioSource()->volume(), 0.7f);
    EXPECT_FLOAT_EQ(poolItem(3, 0)->audioSource()->volume(), 0.2f);
    EXPECT_FLOAT_EQ(poolItem(5, 0)->audioSource()->volume(), 0.35f);
}

TEST_F(AudioManagerTest, DisposeSilencesThePoolsUntilTheNextInit) {
    AudioManager::init();
    play("bgm_a");
    play("long");
    // Removes the items but keeps the pools, so the next sound plays without another init().
    // dispose() below takes the pools away as well.
    AudioManager::removeAllSound(false);
    tick();
    EXPECT_EQ(items(camera), 0);
    EXPECT_TRUE(AudioManager::pool(3));
    play("long");
    EXPECT_EQ(poolSize(3), 1u);

    AudioManager::dispose();
    tick();
    EXPECT_EQ(items(camera), 0);
    EXPECT_EQ(soundCount(), 0);
    // With the pools gone, playing, stopping and asking must all cope with a missing pool and put
    // nothing on the camera until init() runs again.
    for (const char* id : {"bgm_a", "long"}) play(id);
    AudioManager::stop(3, std::nullopt, true);
    EXPECT_FALSE(AudioManager::isPlaying(3, "long"));
    EXPECT_EQ(items(camera), 0);
    AudioManager::init();
    play("bgm_a");
    EXPECT_EQ(soundCount(), 1);
}

// Items die with their host object, so the pool must drop them and not reuse a dead one. The next
// request then finds the new camera by itself, with no second init().
TEST_F(AudioManagerTest, ItemsGoneWithTheirCameraLeaveThePools) {
    AudioManager::init();
    play("long");
    engine::Object::destroy(camera);
    tick();
    EXPECT_EQ(poolSize(3), 0u);
    auto* next = engine::GameObject::create("Main Camera");
    next->setTag("MainCamera");
    next->addComponent<engine::Camera>();
    play("long");
    EXPECT_EQ(items(next), 1);
}
