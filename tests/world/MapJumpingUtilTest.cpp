/*
 * Checks the hero's descent onto the map: its height, the movement block, the hidden effects and
 * the completion callback. Each test starts a descent or sets the block directly, then moves game
 * time on with tickTo and compares states at chosen moments. The descent advances only when the
 * frame timer is ticked by hand after each frame. The callback counts landings, so a completion
 * that is missing or comes twice shows up.
 */
#include <gtest/gtest.h>

#include "combat/effects/QOR_ResidueShadowManager.h"
#include "world/MapSceneFixture.h"

// A hero in a scene and the "default" timer ticked once per frame of game time.
class MapJumpingUtilTest : public MapSceneTest {
  protected:
    // The hero shares the player's record and needs its id, 77, because the trail is looked up by
    // that id. The raw pointer is fetched after setHero has taken over the object.
    void SetUp() override {
        MapSceneTest::SetUp();
        PlayerData::getInstance().data()->roleId = 77;
        auto made = std::make_shared<RolePlayer>();
        made->data(PlayerData::getInstance().data());
        RolePlayer::setHero(std::move(made));
        hero = RolePlayer::hero();
    }
    static bool trails(std::int64_t id) {
        return QOR_ResidueShadowManager::getInstance().dic.contains(id);
    }
    // The frame comes first so that the timer sees the new game time. Steps are 0.025 s, and the
    // tiny tolerance keeps rounding from adding an extra one.
    void tickTo(double seconds) {
        while (engine::Time::time() < seconds - 1e-9) {
            frame(0.025);
            QOR_FrameTimerManager::frameHandle();
        }
    }
    VoidCallback counting() {
        return VoidCallback::withKey(engine::DelegateKey::named(this, "landed"),
                                     [this] { ++landed; });
    }

    RolePlayer* hero = nullptr;
    int landed = 0;
};

// The height falls evenly from 5 to 0 in 0.75 s, so half way, at 0.375 s, it is 2.5.
TEST_F(MapJumpingUtilTest, TheHeroFallsFromFiveOverThreeQuartersOfASecond) {
    const double start = engine::Time::time();
    QOR_MapJumpingUtil::getInstance().landToMap(counting());
    EXPECT_TRUE(hero->jumpingToMap);
    EXPECT_FALSE(hero->roleCanMove());
    EXPECT_TRUE(trails(77));
    tickTo(start + 0.375);
    EXPECT_NEAR(hero->heightPos(), 2.5f, 1e-4);
    EXPECT_FALSE(hero->wingShown);
    EXPECT_TRUE(hero->hiddenEffects.contains(5));
    EXPECT_EQ(hero->curAction(), 1001);
    EXPECT_EQ(PlayerData::getInstance().data()->fight_state, 0) << "the record keeps its own";
    // At 0.75 s the completion has not run yet; it comes with the next step of 0.025 s.
    tickTo(start + 0.75);
    EXPECT_EQ(landed, 0);
    tickTo(start + 0.775);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(hero->jumpingToMap);
    EXPECT_TRUE(hero->wingShown);
    EXPECT_TRUE(hero->hiddenEffects.empty());
    EXPECT_EQ(hero->curAction(), 0);
    EXPECT_FALSE(trails(77));
    // The state that blocked the hero ended with the landing.
    EXPECT_TRUE(hero->roleCanMove());
    // Ticking on well past the end shows that the completion runs once and is not repeated.
    tickTo(start + 2);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(QOR_MapJumpingUtil::getInstance().descending());
}

// The block is set here without a descent, so only its own 1.25 s can end it: still in force at
// 1.2 s, over at 1.3 s.
TEST_F(MapJumpingUtilTest, TheBlockOutlastsTheFallWhenNothingEndsIt) {
    const double start = engine::Time::time();
    hero->actionControl.setActionState(QOR_MapJumpingUtil::kBlockedSlot, false, false, false, false,
                                       false, false, 1.25f);
    tickTo(start + 1.2);
    EXPECT_FALSE(hero->roleCanMove());
    tickTo(start + 1.3);
    EXPECT_TRUE(hero->roleCanMove());
}

// Disposing stops the fall where it is: the height no longer changes and the callback is not run.
TEST_F(MapJumpingUtilTest, DisposeStopsTheDescentWithoutItsCompletion) {
    const double start = engine::Time::time();
    QOR_MapJumpingUtil::getInstance().landToMap(counting());
    tickTo(start + 0.3);
    QOR_MapJumpingUtil::getInstance().dispose();
    const float height = hero->heightPos();
    tickTo(start + 2);
    EXPECT_EQ(landed, 0);
    EXPECT_EQ(hero->heightPos(), height);
}

// The scene entry waits for the completion: a descent without a hero still lands.
TEST_F(MapJumpingUtilTest, WithoutAHeroTheDescentLogsAndCompletes) {
    RolePlayer::setHero(nullptr);
    QOR_MapJumpingUtil::getInstance().landToMap(counting());
    // No tick is needed here: without a hero the completion runs within the call itself.
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(logged("without a hero"));
    EXPECT_FALSE(QOR_MapJumpingUtil::getInstance().descending());

    auto made = std::make_shared<RolePlayer>();
    made->data(PlayerData::getInstance().data());
    RolePlayer::setHero(std::move(made));
    const double start = engine::Time::time();
    QOR_MapJumpingUtil::getInstance().landToMap(counting());
    tickTo(start + 0.3);
    // The hero goes away in mid fall. The next ticks must notice that, log it and still complete,
    // which brings the count to 2.
    RolePlayer::setHero(nullptr);
    tickTo(start + 0.4);
    EXPECT_EQ(landed, 2);
    EXPECT_TRUE(logged("lost its hero"));
    EXPECT_FALSE(QOR_MapJumpingUtil::getInstance().descending());
}
