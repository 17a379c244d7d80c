/*
 * Checks how a sound id turns into a playable record. Each test first hands JSON rows to sounds(),
 * then builds QOR_AudioVo objects by id and reads their fields, with rejected rows showing up in
 * problems. The cases cover built-in login sounds, defaults for absent fields, rows refused for
 * bad values, the random play chance and the shared path strings.
 */
#include "world/QOR_AudioVo.h"

#include "SoundFixture.h"
#include "world/QOR_AudioDefine.h"

class AudioVoTest : public SoundTest {};

TEST_F(AudioVoTest, LoginIdentifiersUseTheBuiltInRecordsOverAnyRow) {
    // This row disagrees with the built-in record in file name and player_id, so preferring the
    // table would fail below. The other two identifiers have no row at all.
    sounds(R"({"LOGIN_CLICK": {"fileName": "other", "kind": 2, "player_id": 3}})");
    struct Case {
        const char* id;
        int channel;
        const char* path;
        bool loop;
    };
    for (const Case& c : {Case{"LOGIN_CLICK", 4, "audio/login_click", false},
                          Case{"LOGIN_WIN_BG", 1, "audio/10001", true},
                          Case{"CREATE_ROLE_BG", 1, "audio/createrole", true}}) {
        QOR_AudioVo vo(c.id);
        ASSERT_TRUE(vo.hasConfig()) << c.id;
        EXPECT_EQ(vo.kind(), QOR_AudioDefine::LOGIN) << c.id;
        EXPECT_EQ(vo.player_id(), c.channel) << c.id;
        EXPECT_EQ(vo.path(), c.path) << c.id;
        EXPECT_EQ(vo.loop(), c.loop) << c.id;
        EXPECT_TRUE(vo.canPlay()) << c.id;
    }
}

TEST_F(AudioVoTest, RowFieldsAreReadAndAbsentOnesReadAsZero) {
    sounds(R"({"hit": {"fileName": "hit01", "play_rate": 100, "kind": 2, "player_id": 3,
                       "loop": 1, "unique": 1, "delay_time": 0.25, "minDistance": 2,
                       "maxDistance": 9, "px": 12, "py": 34},
               "bare": {"fileName": "bare"}})");
    QOR_AudioVo hit("hit", "npc7");
    ASSERT_TRUE(hit.hasConfig());
    EXPECT_EQ(hit.id(), "hit");
    EXPECT_EQ(hit.ownerId, "npc7");
    EXPECT_EQ(hit.kind(), 2);
    EXPECT_EQ(hit.player_id(), 3);
    EXPECT_TRUE(hit.loop());
    EXPECT_TRUE(hit.unique());
    EXPECT_FLOAT_EQ(hit.delay_time(), 0.25f);
    EXPECT_EQ(hit.minDistance(), 2);
    EXPECT_EQ(hit.maxDistance(), 9);
    EXPECT_EQ(hit.px(), 12);
    EXPECT_EQ(hit.py(), 34);
    EXPECT_EQ(hit.path(), "audio/hit01");

    // A row with just a file name is still a valid config.
    QOR_AudioVo bare("bare");
    ASSERT_TRUE(bare.hasConfig());
    EXPECT_EQ(bare.kind(), 0);
    EXPECT_EQ(bare.player_id(), 0);
    EXPECT_FALSE(bare.loop());
    EXPECT_FALSE(bare.unique());
    EXPECT_FLOAT_EQ(bare.delay_time(), 0);

    // An empty or unknown id has no config and is no error either: problems must still be empty
    // after every lookup in this test.
    for (const char* id : {"", "missing"}) EXPECT_FALSE(QOR_AudioVo(id).hasConfig()) << id;
    EXPECT_TRUE(problems.empty());
}

TEST_F(AudioVoTest, RowsWithAChannelOutsideTheTableOrABadNumberAreDroppedWithAnError) {
    sounds(R"({"low": {"fileName": "a", "player_id": -1}, "high": {"fileName": "a", "player_id": 7},
               "word": {"fileName": "a", "kind": "loud"},
               "first": {"fileName": "a", "player_id": 0}, "last": {"fileName": "a", "player_id": 6}})");
    // Channels run from 0 to 6, so -1 and 7 miss by one. "word" names no channel and is dropped
    // for its kind alone.
    for (const char* id : {"low", "high", "word"}) {
        // Cleared for each id, so the message has to come from this lookup and not from loading
        // the table or from the id before.
        problems.clear();
        EXPECT_FALSE(QOR_AudioVo(id).hasConfig()) << id;
        EXPECT_TRUE(logged(std::string("sound_cfg: sound ") + id)) << id;
    }
    problems.clear();
    EXPECT_TRUE(QOR_AudioVo("first").hasConfig());
    EXPECT_TRUE(QOR_AudioVo("last").hasConfig());
    EXPECT_TRUE(problems.empty());
}

TEST_F(AudioVoTest, PlayRateIsAChanceDrawnOnEveryRead) {
    sounds(R"({"always": {"fileName": "a", "play_rate": 100}, "rare": {"fileName": "a"},
               "half": {"fileName": "a", "play_rate": 49}, "silent": {"play_rate": 100}})");
    // A fixed seed makes the counts below repeatable.
    QOR_AudioVo::seedRandom(7);
    auto plays = [](const char* id) {
        QOR_AudioVo vo(id);
        int count = 0;
        for (int i = 0; i < 10000; ++i) count += vo.canPlay();
        return count;
    };
    EXPECT_EQ(plays("always"), 10000);
    // Without a file name there is nothing to play, even at rate 100.
    EXPECT_EQ(plays("silent"), 0);
    // A draw of 0 to 99 at most the rate: 1 in 100 for rate 0, 50 in 100 for rate 49.
    EXPECT_NEAR(plays("rare"), 100, 50);
    // Both tolerances are about five standard deviations: roughly 10 plays for 1 in 100 and 50
    // plays for 50 in 100, over 10000 draws.
    EXPECT_NEAR(plays("half"), 5000, 250);
}

TEST_F(AudioVoTest, PathIsBuiltOncePerFileNameInTheStringCache) {
    sounds(R"({"a": {"fileName": "step"}, "b": {"fileName": "step"}})");
    // The temporary object is gone after this line. The reference stays usable because the string
    // belongs to the cache, and equal addresses show that both ids share it.
    const std::string& first = QOR_AudioVo("a").path();
    EXPECT_EQ(&first, &QOR_AudioVo("b").path());
    // The cache entry fixed by the first request is what any later caller gets.
    EXPECT_EQ(
        StringCache::getInstance().getCacheString("step", StringCache::LINK_STR_NONE, {"ignored"}),
        "audio/step");
}
