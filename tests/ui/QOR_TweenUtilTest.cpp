/*
 * Advances tweens by chosen amounts of game time and checks the position, scale, rotation and
 * alpha they write. Steps added for an object go into its record in a static list, and a timer
 * task works through the records until the list is empty. A step waits out its delay, takes its
 * start value at its first running tick, interpolates linearly and is removed when its time has
 * passed. As the list is static, the fixture disposes of it before and after a test.
 */
#include "ui/QOR_TweenUtil.h"

#include <gtest/gtest.h>

#include "core/QOR_FrameTimerManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTestFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Ticks of the "default" timer on game time moved by hand; the task counts from its first tick.
class TweenUtilTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Single ticks here last up to 1 s, so the limit on a frame's length is raised far above
        // that to keep them whole.
        engine::Time::setMaximumDeltaTime(1000);
        QOR_TweenUtil::dispose();
        QOR_FrameTimerManager::clear();
        go = GameObject::create("text");
    }
    void TearDown() override {
        QOR_TweenUtil::dispose();
        QOR_FrameTimerManager::clear();
        EngineTest::TearDown();
    }
    static void tick(double seconds) {
        engine::Time::advanceManualClock(seconds);
        engine::Time::beginFrame();
        QOR_FrameTimerManager::frameHandle();
    }
    static bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }

    GameObject* go = nullptr;
};

// The 0.05 s delay has to be exceeded, not just reached. At 0.3 s c is 0.25 / 0.3, giving x 3.667;
// at 0.36 s, past 0.05 + 0.3, the exact target is written, the record goes and the task stops.
TEST_F(TweenUtilTest, AStepMovesLinearlyFromItsFirstRunningTickAndEndsOnTheTarget) {
    go->transform()->setLocalPosition({1, 0, 0});
    QOR_TweenUtil::addTransTween(go, 0.3f, 0.05f, {4, 0, 0});
    tick(0);
    tick(0.05);
    // Not past the delay yet.
    EXPECT_TRUE(near(go->transform()->localPosition(), {1, 0, 0}));
    go->transform()->setLocalPosition({2, 0, 0});
    tick(0.1);
    // Started from where it stood at its first running tick: c = 0.1 / 0.3.
    EXPECT_TRUE(near(go->transform()->localPosition(), {2 + 2.0f / 3, 0, 0}));
    tick(0.15);
    EXPECT_TRUE(near(go->transform()->localPosition(), {2 + 2 * (0.25f / 0.3f), 0, 0}));
    tick(0.06);
    EXPECT_TRUE(near(go->transform()->localPosition(), {4, 0, 0}));
    EXPECT_TRUE(QOR_TweenUtil::list.empty());
    EXPECT_FALSE(QOR_TweenUtil::isRunning);
}

// At 0.1 of 0.2 s the scale is halfway at 1.5 while the rotation is untouched; at 0.21 s both have
// their targets.
TEST_F(TweenUtilTest, RotationIsAppliedOnlyWhenTheStepFinishes) {
    const auto turned = engine::Quaternion::euler(0, 90, 0);
    QOR_TweenUtil::addTween(go, 0.2f, 0, std::nullopt, turned, Vector3{2, 2, 2}, std::nullopt);
    tick(0);
    tick(0.1);
    EXPECT_TRUE(near(go->transform()->localScale(), {1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(go->transform()->localRotation(), engine::Quaternion::identity());
    tick(0.11);
    EXPECT_TRUE(engine::Quaternion::approximately(go->transform()->localRotation(), turned));
    EXPECT_TRUE(near(go->transform()->localScale(), {2, 2, 2}));
}

// The renderer sits on a child, so the fade has to reach down the hierarchy. Alpha is 1 - c, hence
// 0.05 at 0.95 s, and the finishing tick at 1.05 s writes no alpha.
TEST_F(TweenUtilTest, AFadeLeavesTheLastRunningAlphaAndNeverReachesZero) {
    auto* child = GameObject::create("digit");
    child->transform()->setParent(go->transform());
    auto* sprite = child->addComponent<engine::SpriteRenderer>();
    QOR_TweenUtil::addTween(go, 1, 0, std::nullopt, std::nullopt, std::nullopt, true);
    tick(0);
    tick(0.25);
    EXPECT_FLOAT_EQ(sprite->color().a, 0.75f);
    tick(0.7);
    EXPECT_NEAR(sprite->color().a, 0.05f, 1e-5f);
    tick(0.1);
    EXPECT_TRUE(QOR_TweenUtil::list.empty());
    EXPECT_NEAR(sprite->color().a, 0.05f, 1e-5f);
}

// Delays count from the record's start at time 0: added at 0.5 s, the second step still runs from
// 0.5 to 1.0 s. At 0.75 s the first writes x 7.5, and the second, halfway from (7.5, 0, 0) to (0,
// 10, 0), leaves (3.75, 5, 0).
TEST_F(TweenUtilTest, LaterStepsCountFromTheRecordsStartAndStopLeavesTheObject) {
    QOR_TweenUtil::addTransTween(go, 1, 0, {10, 0, 0});
    tick(0);
    tick(0.5);
    QOR_TweenUtil::addTransTween(go, 0.5f, 0.5f, {0, 10, 0});
    EXPECT_EQ(QOR_TweenUtil::list.size(), 1u);
    tick(0.25);
    // Both run: the later one starts from what the first wrote in this tick, and writes last.
    EXPECT_TRUE(near(go->transform()->localPosition(), {3.75f, 5, 0}));
    const Vector3 at = go->transform()->localPosition();
    QOR_TweenUtil::stop(go);
    EXPECT_EQ(QOR_TweenUtil::getTweenStruct(go), -1);
    tick(1);
    EXPECT_EQ(go->transform()->localPosition(), at);
    EXPECT_FALSE(QOR_TweenUtil::isRunning);
    // Stopping an object without a record does nothing, and a tween with no value to change
    // creates no record.
    QOR_TweenUtil::stop(go);
    QOR_TweenUtil::addTween(go, 1, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(QOR_TweenUtil::list.empty());
}

}  // namespace
