#include <benchmark/benchmark.h>

#include <memory>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/MonsterData.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

// One "default" tick with N idle monsters in view, their bodies already in: every entity runs
// its frameScript. The fixed step leaves 20 ms for everything; the entities should take well
// under 1 ms of it at 500.
void BM_DefaultTickWithIdleEntities(benchmark::State& state) {
    // Without a package the head containers only log that they are missing.
    engine::Log::setEcho(false);
    QOR_FrameTimerManager::clear();
    ThingUtil::reset();
    QOR_MapConfig::M_width = 40;
    QOR_MapConfig::M_height = 40;
    QOR_SceneRange::updateViewRange(0, 0);
    const auto count = static_cast<std::int64_t>(state.range(0));
    for (std::int64_t id = 1; id <= count; ++id) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->px = static_cast<float>(id % 30) - 15;
        record->py = static_cast<float>(id / 30 % 30) - 15;
        auto thing = ThingUtil::instance().addAnimal(record);
        thing->loadState = 2;
        thing->rotTime = 0;
    }
    QOR_FrameTimerManager::frameHandle();
    for (auto _ : state) QOR_FrameTimerManager::frameHandle();
    state.counters["entities"] = static_cast<double>(ThingUtil::instance().map().length());
    ThingUtil::reset();
    PlayerData::reset();
    engine::MainLoop::reset();
    QOR_FrameTimerManager::clear();
    QOR_SceneRange::reset();
}
BENCHMARK(BM_DefaultTickWithIdleEntities)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
