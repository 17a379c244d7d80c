/*
 * Checks the manager that collects effect requests, orders them by their relation to the own
 * player, and plays them on the next tick within a time budget. Requests either show at once or
 * wait in the delay list, whose tick callback shows them when they are due. A sweep on every fifth
 * tick returns expired effects to a pool kept by id. Buff effects bypass the collecting and the
 * sweep, and the tap marker is one separate model that is only moved.
 */
#include "combat/effects/QOR_EffectManager.h"

#include <gtest/gtest.h>

#include "combat/EffectFixture.h"
#include "engine/core/Quaternion.h"

namespace {

using effects::Entity;

class EffectManagerTest : public effects::EffectTest {};

// An entity whose position read takes 10 ms of real time.
class SlowEntity : public Entity {
  public:
    using Entity::Entity;
    // Moving the manual clock inside the read gives each played effect an exact cost, so the
    // budget test does not depend on the speed of the machine.
    engine::Vector2 ownerPoint() const override {
        engine::Time::advanceManualClock(0.01);
        return point;
    }
};

TEST_F(EffectManagerTest, TheOwnPlayersEffectsComeFirstThenThoseAimedAtIt) {
    // The requests are collected in the reverse of the order wanted: ten between others, then one
    // aimed at the hero, then the hero's own. The priority is set while collecting, but the
    // sorting waits until the step that plays them.
    for (int i = 0; i < 10; ++i) manager().playActionEffect(other, "quick", 0, 0, nullptr);
    manager().playActionEffect(other, "placed", 0, 0, hero);
    manager().playActionEffect(hero, "hit", 0, 0, other);
    ASSERT_EQ(manager().collectList.size(), 12u);
    EXPECT_EQ(manager().collectList.back().playerType, 1);
    EXPECT_EQ(manager().collectList[10].playerType, 2);
    step(0);
    auto ids = showingIds();
    ASSERT_EQ(ids.size(), 12u);
    EXPECT_EQ(ids[0], "hit");
    EXPECT_EQ(ids[1], "placed");
    EXPECT_TRUE(manager().collectList.empty());
}

TEST_F(EffectManagerTest, TheExchangeSortLeavesRisingPriority) {
    std::vector<QOR_EffectCollectData> list;
    // The last field is the priority. Only the priorities are compared afterwards, so the test
    // leaves the order among equal ones open.
    for (int type : {3, 1, 3, 2, 1, 2}) list.push_back({{}, std::to_string(type), 0, 0, {}, type});
    QOR_EffectManager::sort(list);
    std::vector<int> types;
    for (const auto& record : list) types.push_back(record.playerType);
    EXPECT_EQ(types, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(EffectManagerTest, RequestsWithoutOwnerRecordOrIdAreIgnored) {
    auto blank = std::make_shared<Entity>(5);
    // An entity that exists but has no data record, which is a different case from a null owner.
    // Each of the three requests below fails on exactly one condition.
    struct NoRecord : Entity {
        using Entity::Entity;
        ThingData* ownerData() const override { return nullptr; }
    };
    manager().playActionEffect(nullptr, "hit", 0, 0, nullptr);
    manager().playActionEffect(std::make_shared<NoRecord>(3), "hit", 0, 0, nullptr);
    manager().playActionEffect(blank, "", 0, 0, nullptr);
    EXPECT_TRUE(manager().collectList.empty());
}

TEST_F(EffectManagerTest, TheStepBudgetStopsPlayingAndDropsTheRest) {
    auto slow = std::make_shared<SlowEntity>(7);
    // Each of the five reads the slow position once, so the clock stands at 0, 10, 20 and then 30
    // ms before the next start. Three are shown, and the other two are dropped, not put off to the
    // next tick.
    for (int i = 0; i < 5; ++i) manager().playActionEffect(slow, "hit", 0, 0, nullptr);
    step();
    // Started at 0, 10 and 20 ms; the fourth would start at 30 ms.
    EXPECT_EQ(manager().showingList.size(), 3u);
    EXPECT_TRUE(manager().collectList.empty());

    // Frame-timer work that already used the budget leaves no room, and nothing is kept.
    manager().playActionEffect(hero, "hit", 0, 0, nullptr);
    // Puts the start of the frame 30 ms into the past and calls the play step directly, so the
    // budget is spent before the first effect.
    GlobalVar::frameStartTime = static_cast<float>(engine::Time::realtimeSinceStartup() - 0.03);
    manager().playCollectedEffect();
    EXPECT_EQ(manager().showingList.size(), 3u);
    // A further tick shows nothing new, which proves that the request was discarded and not kept
    // waiting.
    step();
    EXPECT_EQ(manager().showingList.size(), 3u);
}

TEST_F(EffectManagerTest, SwitchedOffEffectsDropCollectedAndBuffEffectsButNotQueuedDelays) {
    // This request reaches the delay list before the switch is set, and that is why it still
    // appears below. Requests made afterwards are dropped, and the direct buff call returns null.
    manager().playActionEffect(hero, "late", 0, 0, nullptr);
    step();
    ASSERT_EQ(manager().delayList.size(), 1u);
    effectsOff(true);
    manager().playActionEffect(hero, "hit", 0, 0, nullptr);
    auto buff = std::make_shared<QOR_BuffData>();
    buff->initData(1, 10);
    EXPECT_EQ(manager().playBuffEffect(hero, buff), nullptr);
    step();
    EXPECT_TRUE(manager().showingList.empty());
    step(0.2);
    EXPECT_EQ(showingIds(), std::vector<std::string>{"late"});
}

TEST_F(EffectManagerTest, UnknownIdsAndNonObjectRowsShowNothing) {
    // A target is passed along so that a missing target cannot be the reason why nothing shows.
    for (const char* id : {"nothing", "listed", "dry", "odd"})
        manager().playActionEffect(hero, id, 0, 0, other);
    step();
    EXPECT_TRUE(manager().showingList.empty()) << ::testing::PrintToString(showingIds());
    EXPECT_TRUE(manager().delayList.empty());
    // "type" 0 is a plain effect, shown at once.
    manager().playActionEffect(hero, "flat", 0, 0, nullptr);
    step();
    EXPECT_EQ(showingIds(), std::vector<std::string>{"flat"});
}

TEST_F(EffectManagerTest, PlainEffectsTakeTheOwnersPointUnlessTheRowPlacesThem) {
    hero->placeAt({3, 5});
    // The passed point (9, 9) is ignored here in favour of the owner's point (3, 5). The second
    // request goes through a row that takes the passed point (9, 8) and sets a height of 2.
    manager().playActionEffect(hero, "hit", 9, 9, nullptr);
    manager().playActionEffect(hero, "placed", 9, 8, nullptr);
    step();
    ASSERT_EQ(manager().showingList.size(), 2u);
    const auto& atOwner = manager().showingList[0];
    EXPECT_EQ(atOwner->_pos, (engine::Vector3{3, 0, 5}));
    EXPECT_EQ(atOwner->_rot->sz, 0);
    const auto& placed = manager().showingList[1];
    EXPECT_EQ(placed->_pos, (engine::Vector3{9, 2, 8}));
    EXPECT_EQ(placed->_rot->sx, 0);
    EXPECT_EQ(placed->_rot->sy, -90);
    EXPECT_EQ(placed->_rot->sz, 180);
    EXPECT_EQ(placed->_rot->sw, 1);
}

TEST_F(EffectManagerTest, ADelayedEffectShowsWhenDueAtTheOwnersPointOfThatMoment) {
    manager().playActionEffect(hero, "late", 9, 9, nullptr);
    step();
    EXPECT_TRUE(manager().showingList.empty());
    // The owner moves while the effect is waiting. The effect must appear at the new point,
    // neither where the owner stood at the request nor at the passed (9, 9).
    hero->placeAt({2, 3});
    step(0.1);
    EXPECT_TRUE(manager().showingList.empty());
    step(0.11);
    ASSERT_EQ(manager().showingList.size(), 1u);
    EXPECT_EQ(manager().showingList[0]->_pos, (engine::Vector3{2, 0, 3}));
    // The tick callback leaves once the list is empty.
    auto timer = QOR_FrameTimerManager::getInstance("default");
    // Callbacks are compared by object and method, so binding the same pair again finds the
    // registered entry.
    EXPECT_FALSE(timer->hasFunction(
        QOR_FrameTimeItem::OnTick0::bind(&manager(), &QOR_EffectManager::onDelayEffect)));
}

TEST_F(EffectManagerTest, ScatteredEffectsArriveOneIntervalApartAroundTheOwner) {
    hero->placeAt({10, 20});
    manager().playActionEffect(hero, "rain", 0, 0, nullptr);
    step(0);
    ASSERT_EQ(manager().delayList.size(), 3u);
    // The due times are checked relative to the first record, so the test does not depend on the
    // clock's starting value.
    const float start = manager().delayList[0].time;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& record = manager().delayList[i];
        EXPECT_FLOAT_EQ(record.time, start + 0.1f * static_cast<float>(i));
        // The points are scattered, so only their range can be checked: up to 2 on either side of
        // (10, 20), with the upper edge excluded.
        EXPECT_GE(record.posX, 8);
        EXPECT_LT(record.posX, 12);
        EXPECT_GE(record.posY, 18);
        EXPECT_LT(record.posY, 22);
        EXPECT_EQ(record.mirror_y, 0);
    }
    // The tick callback starts counting on its first tick.
    step(0);
    step(0);
    EXPECT_EQ(manager().showingList.size(), 1u);
    // The times reached are 0.09, 0.11 and 0.21 s. They stay clear of the due marks at 0.1 and 0.2
    // s, so rounding cannot decide the outcome.
    step(0.09);
    EXPECT_EQ(manager().showingList.size(), 1u);
    step(0.02);
    EXPECT_EQ(manager().showingList.size(), 2u);
    step(0.1);
    EXPECT_EQ(manager().showingList.size(), 3u);
}

TEST_F(EffectManagerTest, BeamsAndTargetEffectsNeedBothPartiesAndFaceAlongTheLine) {
    hero->placeAt({0, 0});
    other->placeAt({6, 8});
    manager().playActionEffect(hero, "beam", 0, 0, other);
    manager().playActionEffect(hero, "strike", 0, 0, other);
    // Without a target, neither kind is shown, so the list below holds just the two complete
    // requests.
    manager().playActionEffect(hero, "beam", 0, 0, nullptr);
    manager().playActionEffect(hero, "strike", 0, 0, nullptr);
    step();
    ASSERT_EQ(showingIds(), (std::vector<std::string>{"beam", "strike"}));
    const auto& beam = manager().showingList[0];
    // The line from (0, 0) to (6, 8) is 10 long. The beam sits at its midpoint (3, 4) and is
    // stretched to a third of the length, and its rotation looks from the target back to the
    // owner, along (-6, 0, -8).
    EXPECT_EQ(beam->_pos, (engine::Vector3{3, 1, 4}));
    EXPECT_FLOAT_EQ(beam->_scale.z, 10.0f / 3);
    auto q = beam->_rot;
    EXPECT_TRUE(engine::Quaternion::approximately(engine::Quaternion{q->sx, q->sy, q->sz, q->sw},
                                                  engine::Quaternion::lookRotation({-6, 0, -8})));
    const auto& strike = manager().showingList[1];
    // The target effect stands at the target's own point and is not stretched.
    EXPECT_EQ(strike->_pos, (engine::Vector3{6, 1, 8}));
    EXPECT_EQ(strike->_scale, (engine::Vector3{1, 1, 1}));
}

TEST_F(EffectManagerTest, AnEntityRemovedBeforeItsEffectPlaysTakesTheEffectAlong) {
    auto gone = std::make_shared<Entity>(9);
    manager().playActionEffect(gone, "hit", 0, 0, nullptr);
    manager().playActionEffect(gone, "late", 0, 0, nullptr);
    step();
    ASSERT_EQ(manager().showingList.size(), 1u);
    // Drops the test's own reference while one effect is still waiting. The manager must not keep
    // the entity alive, so the delayed effect finds no owner when it is due and vanishes. The list
    // is cleared first so that anything showing later would have to be new.
    gone.reset();
    manager().showingList.clear();
    steps(2);
    step(0.3);
    EXPECT_TRUE(manager().showingList.empty());
    EXPECT_TRUE(manager().delayList.empty());
}

TEST_F(EffectManagerTest, ShownEffectsStayTheirTimeAndTheSweepPoolsThem) {
    manager().playActionEffect(hero, "quick", 0, 0, nullptr);
    step();
    load();
    ASSERT_EQ(manager().showingList.size(), 1u);
    auto effect = manager().showingList[0];
    ASSERT_NE(effect->avatar.get(), nullptr);
    EXPECT_TRUE(effect->avatar->activeSelf());
    // Shown for 45 ms: gone at the first sweep after that (every 5th tick).
    steps(2);
    EXPECT_EQ(manager().showingList.size(), 1u);
    // Five ticks are sure to include one sweep, which is what ends the effect; its time running
    // out does not remove it by itself.
    steps(5);
    EXPECT_TRUE(manager().showingList.empty());
    EXPECT_EQ(effect->avatar.get(), nullptr);
    ASSERT_EQ(manager().skillEffectPool["quick"].size(), 1u);
    auto timer = QOR_FrameTimerManager::getInstance("default");
    // The sweep callback unregisters itself once nothing is showing.
    EXPECT_FALSE(timer->hasFunction(
        QOR_FrameTimeItem::OnTick0::bind(&manager(), &QOR_EffectManager::onCheckEffectDispose)));

    // The pooled object serves the next effect of its id; the loader hands the parked model back.
    manager().playActionEffect(hero, "quick", 0, 0, nullptr);
    step();
    ASSERT_EQ(manager().showingList.size(), 1u);
    EXPECT_EQ(manager().showingList[0], effect);
    EXPECT_TRUE(manager().skillEffectPool["quick"].empty());
    EXPECT_NE(effect->avatar.get(), nullptr);
}

TEST_F(EffectManagerTest, ADoubleDisposePoolsTheObjectOnce) {
    auto effect = manager().createSkillEffect("hit");
    effect->disposeObject();
    // The second call must do nothing. With the object pooled twice, two later requests would
    // share it, which the last two checks rule out: the first gets the pooled object and the
    // second a new one.
    effect->disposeObject();
    EXPECT_EQ(manager().skillEffectPool["hit"].size(), 1u);
    EXPECT_EQ(manager().createSkillEffect("hit"), effect);
    EXPECT_NE(manager().createSkillEffect("hit"), effect);
}

TEST_F(EffectManagerTest, RemoveByIdDisposesEveryShowingEffectOfThatId) {
    // Two of the matching effects are neighbours, so a removal loop that skips an entry after
    // erasing one would leave an effect behind.
    for (const char* id : {"hit", "hit", "quick", "hit"})
        manager().playActionEffect(hero, id, 0, 0, nullptr);
    step();
    manager().removeSkillEffect("hit");
    EXPECT_EQ(showingIds(), std::vector<std::string>{"quick"});
    EXPECT_EQ(manager().skillEffectPool["hit"].size(), 3u);
}

TEST_F(EffectManagerTest, BuffEffectsShowAtOnceOutsideTheSweepAndReturnToTheirOwnPool) {
    auto buff = std::make_shared<QOR_BuffData>();
    buff->initData(1, 10);
    other->placeAt({5, 7});
    // No step() is needed: the effect is returned directly. It is not in the showing list, so the
    // sweep does not end it and its holder has to dispose it.
    auto effect = manager().playBuffEffect(other, buff);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->eId, "fx_shield");
    EXPECT_EQ(effect->data, buff);
    EXPECT_EQ(effect->_pos, (engine::Vector3{5, 1, 7}));
    EXPECT_EQ(effect->_rot->sz, 180);
    EXPECT_TRUE(manager().showingList.empty());
    load();
    ASSERT_NE(effect->avatar.get(), nullptr);
    effect->disposeObject();
    EXPECT_EQ(manager().buffEffectPool["fx_shield"].size(), 1u);
    // Buff effects go to a pool of their own and leave the skill effect pool untouched.
    EXPECT_TRUE(manager().skillEffectPool.empty());

    // A buff whose effect has no row still gets an object, which shows nothing.
    auto plain = std::make_shared<QOR_BuffData>();
    plain->initData(3, 10);
    auto empty = manager().playBuffEffect(other, plain);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->eId, "");
}

TEST_F(EffectManagerTest, TheTapMarkerLoadsOnceAndMovesOnTheGround) {
    inPackage(
        "effects/fight/xunhuan",
        loader::packed("effects/fight/xunhuan", {{"xunhuan",
                                                  engine::AssetKind::Prefab,
                                                  results::textBytes(R"({"name": "xunhuan"})"),
                                                  {}}}));
    // Both calls come before the load is pumped through, so the first tap has to cope with a
    // marker that does not exist yet.
    manager().mouseEffect({1, 2});
    manager().createmouseEffect();
    pumpAll();
    engine::GameObject* marker = manager().mouseeffect.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->transform()->parent(), container->transform());
    EXPECT_TRUE(engine::Quaternion::approximately(marker->transform()->localRotation(),
                                                  engine::Quaternion::euler(180, 0, 0)));
    manager().mouseEffect({3, 4});
    EXPECT_EQ(marker->transform()->localPosition(), (engine::Vector3{3, -0.1f, 4}));
    // Taps are ignored in map edit mode, so the marker stays at (3, 4). The flag is global and
    // must be reset, or it would carry over into later tests.
    GlobalVar::MapEditMode = true;
    manager().mouseEffect({5, 6});
    EXPECT_EQ(marker->transform()->localPosition(), (engine::Vector3{3, -0.1f, 4}));
    GlobalVar::MapEditMode = false;
    manager().hidemouseEffect();
    // Hiding moves the marker far off the map, and the model stays loaded for the next tap.
    EXPECT_EQ(marker->transform()->localPosition(), (engine::Vector3{100000, -0.1f, 100000}));
}

TEST_F(EffectManagerTest, AMissingTapMarkerModelIsLoggedAndStaysAbsent) {
    // The package itself is present but holds only a text asset, so the failure lies in finding
    // the model and not in loading the package.
    inPackage("effects/fight/xunhuan",
              loader::packed("effects/fight/xunhuan",
                             {{"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
    manager().createmouseEffect();
    pumpAll();
    EXPECT_EQ(manager().mouseeffect.get(), nullptr);
    EXPECT_EQ(logged("鼠标点击特效不存在啦"), 1);
    // Hiding has to work without a marker, since none was created.
    manager().hidemouseEffect();
}

}  // namespace
