/*
 * Plays a scene's music and ambient sounds from its table row through the real audio manager and
 * loader. A test sets the row, lets the container start the sounds, waits for the clips with
 * arrive() and then runs frames so that volumes and playback move on.
 */
#include <gtest/gtest.h>

#include "core/GlobalVar.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "world/QOR_MapConfigData.h"
#include "world/SoundFixture.h"
#include "world/ThingContainer.h"

// A scene's music and ambient sounds through the real sound manager.
class ThingContainerSoundTest : public SoundTest {
  protected:
    void SetUp() override {
        SoundTest::SetUp();
        sounds(R"({"bgm_10": {"fileName": "bgm", "play_rate": 100, "kind": 1, "player_id": 1,
                              "loop": 1},
                   "wind": {"fileName": "wind", "play_rate": 100, "kind": 2, "player_id": 2,
                            "loop": 1}})");
        clip("bgm", 5);
        clip("wind", 5);
        PlayerData::getInstance().data()->scene_id = 10;
        // A duplicateId other than 0 marks a dungeon, where exits and NPCs are not built but
        // sounds still are.
        GlobalVar::duplicateId = 3;
        AudioManager::init();
    }
    void TearDown() override {
        GlobalVar::reset();
        QOR_MapConfigData::reset();
        SoundTest::TearDown();
    }
    // Replaces the whole scene table. The map config is reset with it so that nothing read from
    // the former row is used again.
    static void sceneRow(const char* row) {
        QOR_ConfigManager::getInstance().putTable(
            "scenes_cfg", *engine::JsonReader::parse(std::string(R"({"10": )") + row + "}"));
        QOR_MapConfigData::reset();
    }
    ThingContainer container;
};

TEST_F(ThingContainerSoundTest, ADungeonStillGetsItsMusicAndAmbientSounds) {
    sceneRow(R"({"music": "bgm_10", "scence_sound": ["wind"]})");
    container.sceneChanged();
    arrive();
    run(2);
    EXPECT_TRUE(AudioManager::isPlaying(1, "bgm_10"));
    EXPECT_TRUE(AudioManager::isPlaying(2, "wind"));
    EXPECT_EQ(starts("bgm"), 1);
}

TEST_F(ThingContainerSoundTest, ASceneWithoutMusicFadesTheMusicChannelDown) {
    sceneRow(R"({"music": "bgm_10"})");
    container.genrateSound();
    arrive();
    run(2);
    ASSERT_TRUE(AudioManager::isPlaying(1, "bgm_10"));
    ASSERT_NE(poolItem(1, 0), nullptr);
    EXPECT_FLOAT_EQ(poolItem(1, 0)->volume(), 1);
    sceneRow(R"({})");
    container.genrateSound();
    // Gives the fade time to finish. The item is expected to stay in its pool at volume 0, so it
    // can still be asked here.
    run(5);
    EXPECT_FLOAT_EQ(poolItem(1, 0)->volume(), 0);
}
