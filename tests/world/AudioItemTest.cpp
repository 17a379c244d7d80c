/*
 * Drives one AudioItem on the camera through records, clip arrival, playback, fades and disposal,
 * and checks what its audio source ends up doing. playData() sets the record and asks for the
 * clip, arrive() delivers it, and run() moves time on, so a sound can be inspected before, during
 * and after each stage. The number of references the item's owner name holds on an asset shows
 * whether the clip is still borrowed. SetUp() rebuilds the records, clips and item for each test.
 */
#include "world/AudioItem.h"

#include "SoundFixture.h"
#include "world/QOR_AudioDefine.h"

class AudioItemTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        // "late" shares the file of "hit" but starts 0.5 s later, and "lost" has a record but gets
        // no clip below, so its load cannot complete.
        sounds(R"({"bgm": {"fileName": "bgm", "kind": 1, "player_id": 1, "loop": 1},
                   "hit": {"fileName": "hit", "kind": 2, "player_id": 3},
                   "late": {"fileName": "hit", "kind": 2, "player_id": 3, "delay_time": 0.5},
                   "talk": {"fileName": "talk", "kind": 3, "player_id": 5},
                   "wind": {"fileName": "wind", "kind": 2, "player_id": 2, "loop": 1},
                   "lost": {"fileName": "lost", "kind": 2, "player_id": 3}})");
        clip("bgm", 3);
        clip("hit", 0.3);
        clip("talk", 0.3);
        clip("wind", 3);
        item = camera->addComponent<AudioItem>();
    }
    // The item playing the record, its clip arrived.
    AudioItem* playing(const char* id) {
        item->playData(QOR_AudioVo(id));
        arrive();
        return item;
    }
    // Volume after user setting and channel scaling; item->volume() is the value before that
    // scaling.
    float sourceVolume() { return item->audioSource()->volume(); }
    int borrowed(const std::string& path) {
        auto& map = LoadManager::getInstance().asset_map;
        auto found = map.find(path);
        // An asset missing from the map counts as 0, the same as one that is loaded but not
        // borrowed.
        return found == map.end() ? 0 : found->second->referenceCount(AudioItem::kOwner);
    }

    AudioItem* item = nullptr;
};

TEST_F(AudioItemTest, VolumeRuleScalesByTheUserSettingAndTheChannel) {
    PlayerData::getInstance().setMusicVolume(50);
    PlayerData::getInstance().setEffectVolume(50);
    struct Case {
        const char* id;
        float itemVolume;
        float sourceVolume;
    };
    // With both settings at 50, "bgm" gives 1 * 0.5 * 0.7 = 0.35 and "hit" on channel 3 gives 1 *
    // 0.5 * 0.4 = 0.2. "talk" is kind 3 and keeps its 0.6 unscaled. The last two rows show that
    // 1.5 and -1 are clamped to 1 and 0 before scaling.
    for (const Case& c : {Case{"bgm", 1, 0.35f}, Case{"hit", 1, 0.2f}, Case{"talk", 0.6f, 0.6f},
                          Case{"bgm", 1.5f, 0.35f}, Case{"hit", -1, 0}}) {
        playing(c.id)->setVolume(c.itemVolume);
        EXPECT_FLOAT_EQ(item->volume(), std::clamp(c.itemVolume, 0.0f, 1.0f)) << c.id;
        EXPECT_NEAR(sourceVolume(), c.sourceVolume, 1e-6) << c.id;
    }
    // Each setter writes both settings back; a new player data reads them again.
    PlayerData::getInstance().setEffectVolume(30);
    PlayerData::reset();
    EXPECT_EQ(PlayerData::getInstance().effectVolume(), 30);
    EXPECT_EQ(engine::KeyValueStore::getInt("musicVolume"), 50);
    // Written straight to the store, so it takes effect through the reset: 0.2 * 0.7 = 0.14.
    engine::KeyValueStore::setInt("musicVolume", 20);
    PlayerData::reset();
    playing("bgm");
    EXPECT_NEAR(sourceVolume(), 0.14, 1e-6);
}

TEST_F(AudioItemTest, ClipPlaysOnArrivalAndIsGivenBackOnceItEnds) {
    item->playData(QOR_AudioVo("hit"));
    EXPECT_EQ(item->id(), "hit");
    EXPECT_FALSE(item->isPlaying());
    arrive();
    EXPECT_TRUE(item->isPlaying());
    EXPECT_EQ(starts("hit"), 1);
    EXPECT_EQ(borrowed("audio/hit"), 1);
    EXPECT_FALSE(item->loop());
    // Longer than the 0.3 s clip, so the end is noticed, the record dropped and the borrowed
    // reference returned while the item itself lives on.
    run(0.5);
    EXPECT_FALSE(item->isPlaying());
    EXPECT_FALSE(item->data());
    EXPECT_EQ(item->clip(), nullptr);
    EXPECT_EQ(borrowed("audio/hit"), 0);
    EXPECT_FALSE(item->isDestroyed());

    // A looping sound keeps its clip past the clip's length.
    playing("bgm");
    EXPECT_TRUE(item->loop());
    run(4);
    EXPECT_TRUE(item->isPlaying());
    EXPECT_EQ(borrowed("audio/bgm"), 1);
}

TEST_F(AudioItemTest, DelayedStartWaitsAfterArrivalAndKeepsItsClipMeanwhile) {
    playing("late");
    EXPECT_FALSE(item->isPlaying());
    run(0.4);
    EXPECT_FALSE(item->isPlaying());
    EXPECT_EQ(borrowed("audio/hit"), 1);
    run(0.2);
    EXPECT_TRUE(item->isPlaying());
    EXPECT_TRUE(item->canCheckEnd());
    // A new record before the delayed start drops that start with the old record.
    playing("late");
    // "lost" brings no clip, so a start left over from "late" would fire with nothing to play and
    // log that it has no clip. 0.7 s is past the 0.5 s delay.
    item->playData(QOR_AudioVo("lost"));
    run(0.7);
    EXPECT_FALSE(item->isPlaying());
    EXPECT_FALSE(logged("has no clip"));
}

// Both loads are pending when the clips arrive. The first record has been replaced by then, so its
// clip must be neither played nor left borrowed.
TEST_F(AudioItemTest, OnlyTheNewestRecordsClipArrives) {
    item->playData(QOR_AudioVo("bgm"));
    item->playData(QOR_AudioVo("hit"));
    arrive();
    EXPECT_EQ(starts("bgm"), 0);
    EXPECT_EQ(starts("hit"), 1);
    EXPECT_EQ(borrowed("audio/bgm"), 0);
}

TEST_F(AudioItemTest, ClipThatNeverArrivesLeavesTheItemLoadingUntilTheNextRecord) {
    playing("lost");
    run(1);
    EXPECT_EQ(item->id(), "lost");
    EXPECT_FALSE(item->isPlaying());
    playing("hit");
    EXPECT_TRUE(item->isPlaying());
}

TEST_F(AudioItemTest, ItemDestroyedBeforeItsClipArrivesLogsAndPlaysNothing) {
    auto* object = engine::GameObject::create("Speaker");
    auto* speaker = object->addComponent<AudioItem>();
    speaker->playData(QOR_AudioVo("hit"));
    engine::Object::destroy(object);
    arrive();
    EXPECT_TRUE(logged("加载完成时声音对象已被删除audio/hit"));
    EXPECT_EQ(starts("hit"), 0);
}

TEST_F(AudioItemTest, FadesStepEveryTenthOfASecond) {
    playing("bgm");
    item->fade(0, true);
    run(1.02);
    EXPECT_NEAR(item->volume(), 0.5, 0.051);
    run(1.2);
    EXPECT_FLOAT_EQ(item->volume(), 0);
    EXPECT_FALSE(item->isPlaying());

    playing("bgm");
    item->fade(0, false);
    run(2.2);
    EXPECT_FLOAT_EQ(item->volume(), 0);
    EXPECT_TRUE(item->isPlaying());
    EXPECT_FALSE(item->mute());
    // Already silent: muted at once.
    item->fade(0, false);
    EXPECT_TRUE(item->mute());

    // Above the latest target the fade goes up, so a lower goal is reached at the first step.
    item->setVolume(1);
    item->fade(0.5f, false);
    EXPECT_FALSE(item->mute());
    run(0.05);
    EXPECT_FLOAT_EQ(item->volume(), 1);
    run(0.1);
    EXPECT_FLOAT_EQ(item->volume(), 0.5f);
    run(0.5);
    EXPECT_FLOAT_EQ(item->volume(), 0.5f);

    // From 0.5 back to 1 takes ten steps, about 1 s, so 1.5 s is enough.
    item->fadeIn();
    run(1.5);
    EXPECT_FLOAT_EQ(item->volume(), 1);
}

// The mute comes about 1 s into the fade, between the checks at 0.9 s and 1.1 s, with the volume
// still near 0.5. It sits on the audio source, so a new record plays but stays silent until
// something unmutes it.
TEST_F(AudioItemTest, FadeOutMutesHalfwayAndTheMuteOutlastsTheSound) {
    playing("bgm");
    item->fadeOut();
    run(0.9);
    EXPECT_FALSE(item->mute());
    run(0.2);
    EXPECT_TRUE(item->mute());
    EXPECT_NEAR(item->volume(), 0.5, 0.051);
    EXPECT_FLOAT_EQ(item->audioSource()->effectiveVolume(), 0);
    playing("hit");
    EXPECT_TRUE(item->isPlaying());
    EXPECT_TRUE(item->audioSource()->mute());
}

// Pending fade steps are looked up by the name they were scheduled under, so a false isInvoking()
// means that no step was queued.
TEST_F(AudioItemTest, FadesDoNothingOnAnIdleOrDisposedItem) {
    item->fade(0.5f, false);
    EXPECT_FALSE(item->isInvoking("up") || item->isInvoking("down"));
    playing("bgm");
    item->dispose();
    item->fade(0.5f, false);
    item->fadeOut();
    EXPECT_FALSE(item->isInvoking("down") || item->isInvoking("muteMusic"));
}

TEST_F(AudioItemTest, DisposeRemovesAPositionedSoundsObjectButNotAPooledItemsHost) {
    playing("bgm");
    item->dispose();
    // The clip goes back at once, before tick(); the removed components are looked for after it.
    EXPECT_EQ(borrowed("audio/bgm"), 0);
    tick();
    EXPECT_EQ(engine::GameObject::find("Main Camera"), camera);
    EXPECT_EQ(camera->getComponent<AudioItem>(), nullptr);
    EXPECT_EQ(camera->getComponent<engine::AudioSource>(), nullptr);

    // Also while its clip is still on its way.
    for (bool arrived : {true, false}) {
        auto* object = engine::GameObject::create("wind");
        auto* wind = object->addComponent<AudioItem>();
        wind->playData(QOR_AudioVo("wind"));
        if (arrived) arrive();
        wind->dispose();
        tick();
        EXPECT_EQ(engine::GameObject::find("wind"), nullptr) << arrived;
    }
    // Disposing during a load cancels it quietly, unlike destroying the object, which logs when
    // the clip arrives.
    EXPECT_FALSE(logged("加载完成时"));
}

// If the copy took over the record or clip, destroying it would give back a reference that the
// original still needs, and the count would fall to 0.
TEST_F(AudioItemTest, CopyOfTheHostStartsIdleAndLeavesTheOriginalsClipAlone) {
    playing("bgm");
    auto* copy = engine::GameObject::instantiate(*camera);
    auto* twin = copy->getComponent<AudioItem>();
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->data());
    EXPECT_FALSE(twin->isPlaying());
    engine::Object::destroy(copy);
    tick();
    EXPECT_EQ(borrowed("audio/bgm"), 1);
    EXPECT_TRUE(item->isPlaying());
}
