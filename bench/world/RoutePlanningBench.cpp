#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "entities/RolePlayer.h"
#include "entities/records/RoleData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapPath.h"

namespace {

void freshWorld() {
    engine::Log::setEcho(false);
    QOR_ConfigManager::reset();
    QOR_ConfigParser::reset();
    QOR_MapConfigData::reset();
    QOR_MapPath::reset();
    QOR_MapDivider::reset();
    // The cell size too: another benchmark's map may have set its own.
    QOR_MapConfig::reset();
}

// One row of `areas` cells, cell c in area c + 1, and jump points k joining area k to k + 1,
// listed from the last so that the search meets the way on late in every scan.
void loadAreaChain(int areas) {
    freshWorld();
    auto map = std::make_shared<MapData>();
    map->gridXNum = areas;
    map->gridYNum = 1;
    map->gridData.assign(1, std::vector<std::int32_t>(areas, 0));
    map->areaData.assign(1, std::vector<std::int32_t>(areas, 0));
    for (int c = 0; c < areas; ++c) map->areaData[0][c] = c + 1;
    MapUtil::mapData = std::move(map);

    engine::Json jumps = engine::Json::object();
    for (int k = areas - 1; k >= 1; --k) {
        const double from = (k - 1) * 0.3 + 0.15;
        jumps[std::to_string(k)] = {
            {"posX", from}, {"posY", 0.15}, {"targetX", from + 0.3}, {"targetY", 0.15}};
    }
    engine::Json scenes = engine::Json::object();
    scenes["1"] = {{"jump", jumps}};
    QOR_ConfigManager::getInstance().putTable("scenes_cfg", std::move(scenes));
    auto record = std::make_shared<RoleData>();
    record->scene_id = 1;
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    RolePlayer::setHero(std::move(hero));
    QOR_MapDivider::instance().updateMapDivider();
}

// From the first area to the last, through every jump point.
void BM_AreaSearch(benchmark::State& state) {
    const int jumpPoints = static_cast<int>(state.range(0));
    loadAreaChain(jumpPoints + 1);
    QOR_MapDivider& divider = QOR_MapDivider::instance();
    if (!divider.findPath(1, jumpPoints + 1)) {
        state.SkipWithError("no chain");
        return;
    }
    const long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(divider.findPath(1, jumpPoints + 1));
    state.counters["allocs/search"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.SetComplexityN(jumpPoints);
}
BENCHMARK(BM_AreaSearch)->Arg(50)->Arg(100)->Arg(200)->Complexity();

// Scenes 1..n, each with exits to the next scene and to the one seven further on.
void loadScenes(int n) {
    freshWorld();
    engine::Json scenes = engine::Json::object();
    engine::Json exits = engine::Json::array();
    for (int s = 1; s <= n; ++s) {
        scenes[std::to_string(s)] = engine::Json::object();
        for (int step : {1, 7}) {
            exits.push_back(
                {{"protoid", (s + step - 1) % n + 1}, {"sceneid", s}, {"px", 1}, {"py", 1}});
        }
    }
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    store.putTable("scenes_cfg", std::move(scenes));
    store.putTable("npc_spawn_cfg", std::move(exits));
}

// One planner: every chain from its start, with the scene list and the exit matrix built.
void BM_MapPathPlanner(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    loadScenes(n);
    QOR_MapPath::Matrix();
    for (auto _ : state) {
        QOR_MapPath planner(1);
        benchmark::DoNotOptimize(planner.start);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapPathPlanner)->Arg(125)->Arg(250)->Arg(500)->Complexity();

// The first use: scene list and exit matrix from the tables, then the planner.
void BM_MapPathFirstUse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    loadScenes(n);
    QOR_ConfigParser::getInstance().GetExitSpwanDic();
    for (auto _ : state) {
        QOR_MapPath::reset();
        QOR_MapPath planner(1);
        benchmark::DoNotOptimize(planner.start);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapPathFirstUse)->Arg(125)->Arg(250)->Arg(500)->Complexity();

}  // namespace
