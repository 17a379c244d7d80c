/*
 * Times two calls that the UI scripts make through UIInterface, finding a route across a map and
 * listing players, in a small world built in code. That world lives in process-wide singletons, so
 * each benchmark clears them with fresh before building its own state and again at the end. The
 * route benchmark needs the map, the scene's jump points and the hero in place before the map
 * divider is updated; the player benchmark needs only the hero and the other players.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "script/UIInterface.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/NavMeshFixtures.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapPath.h"

namespace {

// 300 cells of 30 pixels make a map 9000 pixels wide, which is 90 units at the 100 pixels per unit
// used below.
constexpr int kCells = 300;
constexpr int kCellPixels = 30;
constexpr int kBands = 4;

void fresh() {
    engine::Log::setEcho(false);
    QOR_ConfigManager::reset();
    QOR_ConfigParser::reset();
    QOR_MapConfigData::reset();
    QOR_MapPath::reset();
    QOR_MapDivider::reset();
    ThingUtil::reset();
    PlayerData::reset();
    RolePlayer::setHero(nullptr);
    GlobalVar::reset();
}

// The hero's record in scene 1.
std::shared_ptr<RoleData> heroRecord() {
    // The same record is handed to PlayerData and to the hero, and is returned so that a caller
    // can adjust it afterwards, as BM_GetPlayerList does with the camp.
    auto record = std::make_shared<RoleData>();
    record->roleId = 1;
    record->kind = AnKind::PLAYER;
    record->scene_id = 1;
    GlobalVar::roleId = 1;
    PlayerData::getInstance().data(record);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    RolePlayer::setHero(hero);
    return record;
}

// 300 x 300 cells of 30 pixels in four vertical bands of areas 1 to 4, all walkable, under a
// mesh of 6-unit squares; jump point k leads from band k into band k + 1. The map goes through
// the game's writer and reader, as a loaded map would.
void loadBandedMap() {
    fresh();
    MapData map;
    map.gridXNum = map.gridYNum = kCells;
    map.cellWidth = map.cellHeight = kCellPixels;
    map.gridWidth = map.gridHeight = kCells * kCellPixels;
    for (int row = 0; row < kCells; ++row) {
        // Zero marks a walkable cell. Both grids are indexed by row first, then column.
        map.gridData.emplace_back(kCells, 0);
        map.areaData.emplace_back();
        for (int column = 0; column < kCells; ++column) {
            // Multiplying before dividing keeps the bands equal in integer arithmetic: columns 0
            // to 74 give area 1, column 75 gives 300 / 300 + 1 = 2, and column 299 gives 1196 /
            // 300 + 1 = 4.
            map.areaData.back().push_back(column * kBands / kCells + 1);
        }
    }
    // 600 pixels are the 6 units of one square, so there are 9000 / 600 = 15 squares per side and
    // 225 in the mesh.
    const int squares = kCells * kCellPixels / 600;
    std::vector<std::pair<int, int>> mesh;
    for (int r = 0; r < squares; ++r) {
        for (int c = 0; c < squares; ++c) mesh.emplace_back(c, r);
    }
    map.cellVector = navfixtures::squares(mesh, 6);
    const auto path = std::filesystem::temp_directory_path() / "bench_facade_map.mpt";
    map.save(path.string());
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory here, so it can be deleted before the map is parsed.
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    auto loaded = std::make_shared<MapData>();
    loaded->read(bytes, true);
    MapUtil::mapData = std::move(loaded);

    // The band width in units: 9000 / 100 / 4 = 22.5, which puts the borders at 22.5, 45 and 67.5.
    const float band = static_cast<float>(kCells * kCellPixels) / 100 / kBands;
    engine::Json jumps = engine::Json::object();
    for (int k = 1; k < kBands; ++k) {
        const float border = band * static_cast<float>(k);
        // Each jump starts one unit before the border and lands one unit past it. For k = 1 it
        // leads from (21.5, 30) to (23.5, 35); the heights grow with k, so the route cannot be one
        // straight line.
        jumps[std::to_string(k)] = {{"posX", border - 1},
                                    {"posY", 20 + 10 * k},
                                    {"targetX", border + 1},
                                    {"targetY", 25 + 10 * k}};
    }
    engine::Json scenes = engine::Json::object();
    scenes["1"] = {{"jump", jumps}};
    QOR_ConfigManager::getInstance().putTable("scenes_cfg", std::move(scenes));
    heroRecord();
    // Comes last because the map, the scene table and the hero have to be set by then.
    QOR_MapDivider::instance().updateMapDivider();
}

// Across the map through the three jump points, resampled every 4 units.
void BM_GetGoPointThreeHops(benchmark::State& state) {
    loadBandedMap();
    UIInterface& ui = UIInterface::instance();
    // x = 1 lies in band 1 and x = 89 in band 4, so the route has to cross all three borders.
    const engine::Vector2 start{1, 45}, end{89, 45};
    // One untimed call checks that a route exists and supplies the point count. SkipWithError does
    // not leave the function, so the failure branch has to clean up and return by itself.
    const auto route = ui.GetGoPoint(1, start, end);
    if (!route) {
        state.SkipWithError("no route");
        fresh();
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ui.GetGoPoint(1, start, end));
    state.counters["points"] = static_cast<double>(route->size());
    fresh();
}
BENCHMARK(BM_GetGoPointThreeHops)->Unit(benchmark::kMicrosecond);

// Players of other camps and camp-less ones at peace, half of them listed.
void BM_GetPlayerList(benchmark::State& state) {
    fresh();
    heroRecord()->camp_id(1);
    engine::GameObject::create("Thing");
    const int players = static_cast<int>(state.range(0));
    for (int i = 0; i < players; ++i) {
        auto record = std::make_shared<UsData>();
        // Ids start at 100 to stay clear of the hero's id 1.
        record->roleId = 100 + i;
        record->kind = AnKind::PLAYER;
        // The hero is in camp 1. Even players get camp 2 and odd ones camp 0, so 125 players split
        // into 63 and 62.
        record->camp_id(i % 2 == 0 ? 2 : 0);
        // All players stand on the same spot, so position makes no difference between them.
        record->px = 500;
        record->py = 500;
        ThingUtil::instance().addUser(record);
    }
    UIInterface& ui = UIInterface::instance();
    for (auto _ : state) benchmark::DoNotOptimize(ui.GetPlayerList());
    // Passes the player count to the library, which fits a growth curve over the three sizes.
    state.SetComplexityN(players);
    fresh();
}
BENCHMARK(BM_GetPlayerList)->Arg(125)->Arg(250)->Arg(500)->Complexity();

}  // namespace
