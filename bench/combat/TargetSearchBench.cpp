/*
 * Measures the target search, the three area searches and a whole step of the automatic battle on
 * one common scene. Each benchmark calls populate, which resets the singletons and builds the hero
 * and crowd anew, runs its timed loop and then calls tearDown, so setup and cleanup stay outside
 * the timing. The scene is global: a search needs a populate before it, and two scenes cannot
 * exist side by side.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"

namespace {

// The hero among `count` monsters spread over a 40 x 40 square around it, none selected.
std::shared_ptr<RolePlayer> populate(int count) {
    engine::Log::setEcho(false);
    QOR_ConfigManager::reset();
    ThingUtil::reset();
    PlayerData::reset();
    HookControl::reset();
    auto record = std::make_shared<RoleData>();
    record->roleId = 77;
    record->kind = AnKind::PLAYER;
    record->px = 20;
    record->py = 20;
    record->hp(100);
    GlobalVar::roleId = 77;
    PlayerData::getInstance().data(record);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    ThingUtil::instance().add(hero);
    RolePlayer::setHero(hero);
    for (int i = 0; i < count; ++i) {
        auto monster = std::make_shared<MonsterData>();
        monster->roleId = 1000 + i;
        monster->kind = AnKind::MONSTER;
        // The pattern repeats after 40 monsters: i = 9 stands on (23, 37), i = 20 on the hero's
        // own point (20, 20), and i = 40 is back on (0, 0). At 500 monsters each of the 40 points
        // holds 12 or 13.
        monster->px = static_cast<float>((i * 7) % 40);
        monster->py = static_cast<float>((i * 13) % 40);
        monster->hp(10);
        ThingUtil::instance().addAnimal(monster);
    }
    // The range, fan and line benchmarks search from this hero; the other two ignore the result.
    return hero;
}

// Leaves HookControl and PlayerData as they are, since populate resets both before it builds the
// next scene.
void tearDown() {
    RolePlayer::setHero(nullptr);
    ThingUtil::reset();
    QOR_FrameTimerManager::clear();
}

// Built once, so that constructing the list is not part of the timed calls.
const std::vector<std::int32_t> kKinds{AnKind::MONSTER, AnKind::PLAYER};

// The automatic battle steps every 0.2 s; each search must stay far below that.
void BM_FindTarget(benchmark::State& state) {
    populate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A target left selected by the previous pass could otherwise influence this one.
        PlayerData::getInstance().setSelectedId(0);
        benchmark::DoNotOptimize(
            HookControl::Instance().findTarget(kKinds, true, 15, std::nullopt, true, true));
    }
    // Items are monsters, not calls, so the rates at 50 and 500 compare the cost per monster.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tearDown();
}
BENCHMARK(BM_FindTarget)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_AttacksByRange(benchmark::State& state) {
    auto hero = populate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Five of the 40 points lie within 6 of the hero: (20, 20), (22, 18), (18, 22), (24, 16)
        // and (16, 24). At 500 monsters they hold 62, which is below the cap of 100.
        benchmark::DoNotOptimize(
            FightControl::getAttacksByRange(hero->currentPoint(), 6, 100, true, kKinds));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tearDown();
}
BENCHMARK(BM_AttacksByRange)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_AttacksByFan(benchmark::State& state) {
    auto hero = populate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FightControl::getAttacksByFan(hero->currentPoint(), 30, 6, 45, 100, true, kKinds));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tearDown();
}
BENCHMARK(BM_AttacksByFan)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_AttacksByLine(benchmark::State& state) {
    auto hero = populate(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FightControl::getAttacksByLine(*hero, 1, 5, 100, true, kKinds));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tearDown();
}
BENCHMARK(BM_AttacksByLine)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// One step of the automatic battle; the selection is dropped before each, so every step searches.
void BM_OnHooking(benchmark::State& state) {
    populate(static_cast<int>(state.range(0)));
    // Taken after populate, because populate resets HookControl.
    HookControl& hook = HookControl::Instance();
    for (auto _ : state) {
        PlayerData::getInstance().setSelectedId(0);
        hook.resetHookTime(-1);
        hook.OnHooking();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    tearDown();
    // The steps ran on this hook and tearDown does not reset it, so it is dropped here.
    HookControl::reset();
}
BENCHMARK(BM_OnHooking)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
