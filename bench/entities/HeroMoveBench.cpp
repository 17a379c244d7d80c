/*
 * Measures three parts of hero movement on a generated map: a joystick step, the look-ahead along
 * a walk path, and a long move through several areas. Each benchmark first calls loadMap, which
 * resets the shared state and installs the map and config tables, then heroAt, which registers the
 * hero in that state. The order matters because loadMap clears the player data and the registry
 * that heroAt fills. tearDown drops the hero, the timers and the map afterwards.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "combat/HookControl.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "world/Cell.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/NavMeshAgent2D.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"

namespace {

// A map of `columns` x 10 cells of one unit, two triangles each, split into areas of 5 columns
// by jump points that join each area to the next.
void loadMap(int columns) {
    engine::Log::setEcho(false);
    QOR_ConfigManager::reset();
    CommonConfig::reset();
    QOR_MapConfigData::reset();
    QOR_MapDivider::reset();
    ThingUtil::reset();
    PlayerData::reset();
    HookControl::reset();
    constexpr int rows = 10;
    auto map = std::make_shared<MapData>();
    map->cellWidth = 100;
    map->cellHeight = 100;
    map->gridXNum = columns;
    map->gridYNum = rows;
    map->gridWidth = columns * 100;
    map->gridHeight = rows * 100;
    map->gridData.assign(rows, std::vector<std::int32_t>(columns, 0));
    map->areaData.assign(rows, std::vector<std::int32_t>(columns, 0));
    // Areas count from 1, five columns each: columns 0 to 4 are area 1 and column 5 starts area 2.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            map->areaData[row][column] = column / 5 + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const engine::Vector2 p00{column * 100.0f, row * 100.0f};
            const engine::Vector2 p10{p00.x + 100, p00.y};
            const engine::Vector2 p01{p00.x, p00.y + 100};
            const engine::Vector2 p11{p00.x + 100, p00.y + 100};
            // Both triangles share the diagonal from p00 to p11 and list their corners in the same
            // turning direction.
            map->cellVector.emplace_back(p00, p10, p11);
            map->cellVector.emplace_back(p00, p11, p01);
        }
    }
    // Indices are given once the vector is complete, so each equals the cell's position: a map of
    // 20 columns has 20 * 10 * 2 = 400 cells. Linking waits for a separate loop, since it compares
    // a cell with the whole list and the others must already have their index and Init.
    for (std::size_t i = 0; i < map->cellVector.size(); ++i) {
        map->cellVector[i].setIndex(static_cast<int>(i));
        map->cellVector[i].Init();
    }
    for (Cell& cell : map->cellVector) NavMeshAgent2D::ConstructCellLinks(cell, map->cellVector);
    // Through the map file, as the client reads it: the reader builds the mesh search.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("hero_bench_" + std::to_string(columns) + ".mpt");
    map->save(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    auto read = std::make_shared<MapData>();
    read->read(bytes, true);
    MapUtil::mapData = std::move(read);

    engine::Json jumps = engine::Json::object();
    // Adds one forward jump for each area but the last. With 20 columns the edges are 5, 10 and
    // 15, and the first jump leads from x = 4.5 to x = 5.5, the middles of the columns on either
    // side. A map of 5 columns gets an empty table.
    for (int area = 1; area * 5 < columns; ++area) {
        const double edge = area * 5;
        jumps[std::to_string(area)] = {
            {"posX", edge - 0.5}, {"posY", 5.5}, {"targetX", edge + 0.5}, {"targetY", 5.5}};
    }
    engine::Json scenes = engine::Json::object();
    scenes["1"] = {{"jump", jumps}};
    QOR_ConfigManager::getInstance().putTable("scenes_cfg", std::move(scenes));
    QOR_ConfigManager::getInstance().putTable("common_cfg", {{"base_speed", {{"value", 300}}}});
}

// Needs loadMap to have run. One record is shared by the player data and the hero, and its id
// equals GlobalVar::roleId, so that both stand for the local player. The map divider is updated
// last, when the hero is already in place.
std::shared_ptr<RolePlayer> heroAt(float x, float y) {
    auto record = std::make_shared<RoleData>();
    record->roleId = 77;
    record->kind = AnKind::PLAYER;
    record->scene_id = 1;
    record->px = x;
    record->py = y;
    record->hp(100);
    record->spd(1);
    GlobalVar::roleId = 77;
    PlayerData::getInstance().data(record);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    ThingUtil::instance().add(hero);
    RolePlayer::setHero(hero);
    QOR_MapDivider::instance().updateMapDivider();
    return hero;
}

// The hero pointer is cleared before the registry, and the map goes last.
void tearDown() {
    RolePlayer::setHero(nullptr);
    ThingUtil::reset();
    QOR_FrameTimerManager::clear();
    MapUtil::mapData.reset();
}

// One joystick step along a wall; the send interval keeps packets out of the loop.
void BM_JoyRun(benchmark::State& state) {
    loadMap(20);
    engine::Time::useManualClock();
    PlayerData::getInstance().changeSceneTime = -10;
    auto hero = heroAt(2.5f, 0.5f);
    // A last send time far in the future means the interval since it does not run out during the
    // loop.
    hero->_lastSendPathTime = 1e9f;
    float dir = 1;
    for (auto _ : state) {
        hero->joyRun(dir, -1);
        // Turning round beyond 1 and 4 keeps the hero inside area 1, which ends at x = 5, so the
        // run stays on the same stretch of wall however many iterations there are.
        if (hero->currentPoint().x > 4 || hero->currentPoint().x < 1) dir = -dir;
    }
    state.SetItemsProcessed(state.iterations());
    tearDown();
}
BENCHMARK(BM_JoyRun)->Unit(benchmark::kMicrosecond);

// The look-ahead over a path of `range` corners.
void BM_GetPathByLen(benchmark::State& state) {
    loadMap(20);
    auto hero = heroAt(0.5f, 0.5f);
    std::vector<engine::Vector2> path;
    // Corners are 0.01 apart, so 2, 20 and 200 corners give paths of 0.02, 0.2 and 2 units. Only
    // the longest exceeds the 0.675 asked for, which falls between corners 67 and 68; the shorter
    // two end before it.
    for (int i = 1; i <= state.range(0); ++i)
        path.push_back({0.5f + 0.01f * static_cast<float>(i), 0.5f});
    hero->walkPath = path;
    for (auto _ : state) benchmark::DoNotOptimize(hero->getPathByLen(0.675f));
    state.SetItemsProcessed(state.iterations());
    tearDown();
}
BENCHMARK(BM_GetPathByLen)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// moveTo across `range` areas: the area route, its chain and the first walk's path.
void BM_MoveToAcrossAreas(benchmark::State& state) {
    const int areas = static_cast<int>(state.range(0));
    loadMap(areas * 5);
    auto hero = heroAt(0.5f, 2.5f);
    // The middle of the last column. Three areas give x = 14.5, beyond the edges at 5 and 10,
    // while one area gives 4.5 and crosses none.
    const engine::Vector2 target{areas * 5 - 0.5f, 8.5f};
    for (auto _ : state) {
        hero->moveTo(target, nullptr);
        // Cancels the move so that the next iteration plans again from a standing hero. No frame
        // tick runs in the loop.
        hero->stopMove(true, false);
    }
    state.SetItemsProcessed(state.iterations());
    tearDown();
}
BENCHMARK(BM_MoveToAcrossAreas)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
