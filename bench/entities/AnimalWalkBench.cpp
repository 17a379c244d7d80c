/*
 * Times one frame-timer tick in which N registered monsters all move along fresh paths. Setup
 * fills the config, map-size and view-range globals, registers the monsters and runs one untimed
 * tick. Each iteration then puts positions and paths back with the timer paused, moves the manual
 * clock by one step and times only the frameHandle call. The clock, the registry and the timer
 * list are shared by the whole process, so the benchmark resets them at its end.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/MonsterData.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

// One "default" tick of fixed step 0.02 s with N monsters walking 10-point paths at 10 units/s:
// each passes about four path points in the tick. The paths are handed out again, untimed,
// before every tick.
void BM_DefaultTickWithWalkingEntities(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::Time::useManualClock();
    QOR_FrameTimerManager::clear();
    ThingUtil::reset();
    QOR_ConfigManager::getInstance().putTable(
        "common_cfg", engine::Json::parse(R"({"base_speed": {"value": 100}})"));
    QOR_MapConfig::M_width = 40;
    QOR_MapConfig::M_height = 40;
    QOR_SceneRange::updateViewRange(0, 0);
    const auto count = static_cast<std::int64_t>(state.range(0));
    std::vector<std::shared_ptr<AnimalPlayer>> things;
    for (std::int64_t id = 1; id <= count; ++id) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        // Lays the ids out in rows of 30 centred near the origin: id 31 gives x = 1 - 15 = -14 and
        // y = 1 - 15 = -14. Ids 900 apart share a spot.
        record->px = static_cast<float>(id % 30) - 15;
        record->py = static_cast<float>(id / 30 % 30) - 15;
        record->spd(10);
        auto thing = ThingUtil::instance().addAnimal(record);
        thing->loadState = 2;
        thing->rotTime = 0;
        things.push_back(std::move(thing));
    }
    QOR_FrameTimerManager::frameHandle();
    std::vector<engine::Vector2> path(10);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& thing : things) {
            const auto& record = thing->data();
            // Must use the same formula as the setup. Without this return to the start, the
            // monsters would drift along x from one iteration to the next.
            thing->setPosPoint(static_cast<float>(record->roleId % 30) - 15,
                               static_cast<float>(record->roleId / 30 % 30) - 15);
            const engine::Vector2 start = thing->currentPoint();
            for (std::size_t i = 0; i < path.size(); ++i) {
                // The points lie 0.05 to 0.5 ahead. A tick covers 10 * 0.02 = 0.2 units, so about
                // six of the ten points are still left and the walk does not end inside the timed
                // tick.
                path[i] = {start.x + 0.05f * static_cast<float>(i + 1), start.y};
            }
            thing->walking(path);
        }
        // The clock moves before beginFrame so that the new frame sees the full 0.02 s step.
        engine::Time::advanceManualClock(0.02);
        engine::Time::beginFrame();
        state.ResumeTiming();
        QOR_FrameTimerManager::frameHandle();
    }
    state.counters["entities"] = static_cast<double>(things.size());
    things.clear();
    ThingUtil::reset();
    PlayerData::reset();
    CommonConfig::reset();
    QOR_ConfigManager::reset();
    engine::MainLoop::reset();
    QOR_FrameTimerManager::clear();
    QOR_SceneRange::reset();
    engine::Time::useRealClock();
}
BENCHMARK(BM_DefaultTickWithWalkingEntities)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
