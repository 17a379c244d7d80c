#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/scene/MainLoop.h"

namespace {

using battle::BattleTest;

class LightingTest : public BattleTest {
  protected:
    static LightingItem& item(std::int32_t skillId = 3001) {
        LightingItem* found = LightingManager::instance().getItem(kFaqi, skillId);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // One hop, its models loaded, and a frame so that the bolt has started.
    void hop(LightingItem& chain, std::int32_t index, std::int64_t targetId) {
        chain.Attack(index, targetId);
        pumpAll();
        advance(0.02);
        engine::MainLoop::runFrame();
    }
    static engine::Transform* pivotOf(const AnimalPlayer& thing) {
        return thing.avatar()->transform()->find("root/name");
    }
    static engine::Transform* firstNodeOf(const AnimalPlayer& thing) {
        return thing.avatar()->transform()->child(0);
    }
    static const engine::LineRenderer& coreLine(const LightingItemStruck& shown) {
        return *shown.linerController->lineRenderers.at(0).get();
    }
    // True once the model is back in the pool: parked, inactive, without a parent.
    static bool parked(const engine::GameObject* go) {
        return go && !go->activeSelf() && !go->transform()->parent();
    }
};

TEST_F(LightingTest, HopsOfOneChainRunFromTheCasterThroughEachTarget) {
    LightingItem& chain = item();
    hop(chain, 1, 100);
    hop(chain, 1, 101);
    ASSERT_EQ(chain.list.size(), 2u);
    const LightingItemStruck& first = chain.list[0];
    const LightingItemStruck& second = chain.list[1];
    EXPECT_EQ(first.linerController->startPivot(), firstNodeOf(*caster));
    EXPECT_EQ(first.linerController->endPivot(), pivotOf(*monsters[0]));
    EXPECT_EQ(second.linerController->startPivot(), pivotOf(*monsters[0]));
    EXPECT_EQ(second.linerController->endPivot(), pivotOf(*monsters[1]));
    EXPECT_EQ(chain.lastTargetId, 101);
    // The line's ends sit on the pivots once the bolt runs.
    EXPECT_EQ(coreLine(second).positions().at(0), pivotOf(*monsters[0])->position());
    EXPECT_EQ(coreLine(second).positions().at(1), pivotOf(*monsters[1])->position());

    // The attack effect only on the first hop, on the caster; a hurt effect on every target.
    ASSERT_TRUE(first.attackGo);
    EXPECT_EQ(first.attackGo->transform()->parent(), firstNodeOf(*caster));
    EXPECT_EQ(first.attackGo->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_FALSE(second.attackGo);
    ASSERT_TRUE(second.hurtGo);
    EXPECT_EQ(second.hurtGo->transform()->parent(), pivotOf(*monsters[1]));

    // A new index starts again from the caster.
    hop(chain, 2, 102);
    ASSERT_EQ(chain.list.size(), 3u);
    EXPECT_EQ(chain.list[2].linerController->startPivot(), firstNodeOf(*caster));
    EXPECT_TRUE(chain.list[2].attackGo);
}

TEST_F(LightingTest, HopsGoTogetherOnceTheNewestHasLivedItsWholeSeconds) {
    // 1500 ms shows for 1 s.
    LightingItem& chain = item();
    hop(chain, 1, 100);
    const double firstAt = engine::Time::realtimeSinceStartup();
    tickAt(firstAt + 0.5);
    hop(chain, 1, 101);
    ASSERT_EQ(chain.list.size(), 2u);
    engine::GameObject* bolt = chain.list[0].linerController->gameObject();
    engine::GameObject* spark = chain.list[0].attackGo.get();
    engine::GameObject* burn = chain.list[1].hurtGo.get();
    const double secondAt = chain.list[1].startTime;
    tickAt(firstAt + 1.2);
    EXPECT_EQ(chain.list.size(), 2u) << "the newest still lives";
    tickAt(secondAt + 1.0);
    EXPECT_TRUE(chain.list.empty());
    EXPECT_TRUE(parked(bolt));
    EXPECT_TRUE(parked(spark));
    EXPECT_TRUE(parked(burn));
    // The tick leaves the timer once nothing is shown.
    tick(2);
    engine::Delegate<void()> onTick = engine::Delegate<void()>::bind(&chain, &LightingItem::onTick);
    EXPECT_FALSE(QOR_FrameTimerManager::getInstance("default")->hasFunction(onTick));
}

TEST_F(LightingTest, ALifetimeUnderOneSecondEndsAtTheFirstTick) {
    // 800 ms is no whole second; the body node stands in for an empty pivot path.
    LightingItem& chain = item(3002);
    hop(chain, 1, 100);
    ASSERT_EQ(chain.list.size(), 1u);
    EXPECT_EQ(chain.list[0].linerController->endPivot(), monsters[0]->avatar()->transform());
    engine::GameObject* bolt = chain.list[0].linerController->gameObject();
    tick(2);
    EXPECT_TRUE(chain.list.empty());
    EXPECT_TRUE(parked(bolt));
    // The pooled bolt serves the next hop.
    hop(chain, 2, 101);
    ASSERT_EQ(chain.list.size(), 1u);
    EXPECT_EQ(chain.list[0].linerController->gameObject(), bolt);
    EXPECT_TRUE(bolt->activeSelf());
}

TEST_F(LightingTest, MissingEntitiesDropTheHopAndLeaveNothingOnTheCaster) {
    EXPECT_EQ(LightingManager::instance().getItem(kFaqi, 2001), nullptr);
    EXPECT_FALSE(LightingManager::CheckSkillEixt(2001));
    EXPECT_TRUE(LightingManager::CheckSkillEixt(3001));
    LightingItem& chain = item();
    EXPECT_EQ(&chain, LightingManager::instance().getItem(kFaqi, 3001));

    const std::size_t casterNodes = firstNodeOf(*caster)->childCount();
    hop(chain, 1, 555);
    EXPECT_TRUE(chain.list.empty());
    EXPECT_EQ(firstNodeOf(*caster)->childCount(), casterNodes);

    // A target that leaves before its bolt arrives: the hop's effects go back as well.
    chain.Attack(2, 100);
    ThingUtil::instance().removeThing(100);
    pumpAll();
    EXPECT_TRUE(chain.list.empty());
    EXPECT_EQ(chain.lastTargetId, 0);
    EXPECT_EQ(firstNodeOf(*caster)->childCount(), casterNodes);

    // The caster itself gone.
    ThingUtil::instance().removeThing(kFaqi);
    hop(chain, 3, 101);
    EXPECT_TRUE(chain.list.empty());
}

TEST_F(LightingTest, ClearTakesEveryShownModelDown) {
    LightingItem& chain = item();
    hop(chain, 1, 100);
    hop(chain, 1, 101);
    std::vector<engine::GameObject*> shown;
    for (const auto& struck : chain.list) {
        for (engine::GameObject* go :
             {struck.linerController->gameObject(), struck.attackGo.get(), struck.hurtGo.get()}) {
            if (go) shown.push_back(go);
        }
    }
    ASSERT_EQ(shown.size(), 5u);
    chain.Clear();
    EXPECT_TRUE(chain.list.empty());
    for (engine::GameObject* go : shown) EXPECT_TRUE(parked(go)) << go->name();
}

}  // namespace
