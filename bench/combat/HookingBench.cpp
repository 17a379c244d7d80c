/*
 * Times one whole step of the automatic battle among 100, 500 and 1,000 monsters. The scene lives
 * in process-wide singletons, so they are reset first, then the hero and the monsters are
 * registered, and only after that does the timed loop start. The cleanup at the end takes the
 * hero, the registry, the hook and the timers away again.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "combat/HookControl.h"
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

// One step of the automatic battle over `count` monsters spread over a 60 x 60 square around
// the hero; the selection is dropped before each step, so that every step searches.
void BM_OnHooking(benchmark::State& state) {
    engine::Log::setEcho(false);
    QOR_ConfigManager::reset();
    ThingUtil::reset();
    PlayerData::reset();
    HookControl::reset();
    auto record = std::make_shared<RoleData>();
    record->roleId = 77;
    record->kind = AnKind::PLAYER;
    record->px = 30;
    record->py = 30;
    record->hp(100);
    GlobalVar::roleId = 77;
    PlayerData::getInstance().data(record);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    ThingUtil::instance().add(hero);
    RolePlayer::setHero(hero);
    for (int i = 0; i < state.range(0); ++i) {
        auto monster = std::make_shared<MonsterData>();
        // Ids start at 1000, clear of the hero's 77.
        monster->roleId = 1000 + i;
        monster->kind = AnKind::MONSTER;
        // Neither 7 nor 13 shares a factor with 60, so the pattern repeats after 60 monsters: i =
        // 9 lands on (3, 57), i = 60 is back on (0, 0). Larger crowds stack up on the same 60
        // points.
        monster->px = static_cast<float>((i * 7) % 60);
        monster->py = static_cast<float>((i * 13) % 60);
        monster->hp(10);
        ThingUtil::instance().addAnimal(monster);
    }
    HookControl& hook = HookControl::Instance();
    PlayerData& player = PlayerData::getInstance();
    for (auto _ : state) {
        player.setSelectedId(0);
        hook.resetHookTime(-1);
        hook.OnHooking();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    RolePlayer::setHero(nullptr);
    ThingUtil::reset();
    HookControl::reset();
    QOR_FrameTimerManager::clear();
}
BENCHMARK(BM_OnHooking)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
