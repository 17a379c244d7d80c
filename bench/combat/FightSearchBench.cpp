#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"

namespace {

// The hero among N monsters on a 30-column grid, one unit apart, every one a fit target.
// The automatic battle steps every 0.2 s and each step runs at most three such passes, so at 500
// entities a pass should stay far below a millisecond.
class Crowd {
  public:
    explicit Crowd(std::int64_t count) {
        engine::Log::setEcho(false);
        QOR_FrameTimerManager::clear();
        ThingUtil::reset();
        PlayerData::reset();
        HookControl::reset();
        auto record = std::make_shared<RoleData>();
        record->roleId = 77;
        record->kind = AnKind::PLAYER;
        GlobalVar::roleId = 77;
        PlayerData::getInstance().data(record);
        hero = std::make_shared<RolePlayer>();
        hero->data(record);
        // In the middle of the crowd's rows.
        hero->setPosPoint(0, static_cast<float>(count / 30 / 2) - 15);
        ThingUtil::instance().add(hero);
        RolePlayer::setHero(hero);
        for (std::int64_t id = 0; id < count; ++id) {
            auto monster = std::make_shared<MonsterData>();
            monster->roleId = 1000 + id;
            monster->kind = AnKind::MONSTER;
            monster->px = static_cast<float>(id % 30) - 15;
            monster->py = static_cast<float>(id / 30 % 30) - 15;
            monster->hp(100);
            ThingUtil::instance().addAnimal(monster);
        }
    }
    ~Crowd() {
        RolePlayer::setHero(nullptr);
        ThingUtil::reset();
        PlayerData::reset();
        HookControl::reset();
        engine::MainLoop::reset();
        QOR_FrameTimerManager::clear();
    }
    std::shared_ptr<RolePlayer> hero;
};

const FightControl::Kinds kKinds{AnKind::MONSTER, AnKind::PLAYER};
// No cap on the struck count: every search walks the whole registry.
constexpr std::int32_t kAll = 1 << 20;

void BM_AttacksByRange(benchmark::State& state) {
    Crowd crowd(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FightControl::getAttacksByRange({0, 0}, 3, kAll, false, kKinds));
    }
}

void BM_AttacksByFan(benchmark::State& state) {
    Crowd crowd(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FightControl::getAttacksByFan({0, 0}, 30, 4, 45, kAll, false, kKinds));
    }
}

void BM_AttacksByLine(benchmark::State& state) {
    Crowd crowd(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            FightControl::getAttacksByLine(*crowd.hero, 1, 5, kAll, false, kKinds));
    }
}

// Nothing selected: every call runs the nearest-entity pass and selects the winner again.
void BM_FindTarget(benchmark::State& state) {
    Crowd crowd(state.range(0));
    HookControl& hook = HookControl::Instance();
    std::int64_t found = 0;
    for (auto _ : state) {
        PlayerData::getInstance().setSelectedId(0);
        found = hook.findTarget(kKinds, true, 10, std::nullopt, true, true);
        benchmark::DoNotOptimize(found);
    }
    if (found == 0) state.SkipWithError("no target found");
}

BENCHMARK(BM_AttacksByRange)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttacksByFan)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttacksByLine)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindTarget)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
