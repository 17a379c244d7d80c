/*
 * Builds the world that travel tests run in: config tables, a map and a hero, all placed in the
 * game's global state. Tables and map are written to their binary form and read back by the game's
 * own readers, so a test exercises the parsing as well. Since that state outlives a test,
 * resetAll() has to clear it before another world is built.
 */
#include "TravelFixture.h"

#include <memory>

#include "MptWriter.h"
#include "NavMeshFixtures.h"
#include "combat/HookControl.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "resources/QOR_PoolManager.h"
#include "support/TestPackWriter.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapPath.h"
#include "world/WorldMapUtil.h"

void TravelFixture::resetAll() {
    QOR_ConfigManager::reset();
    QOR_ConfigParser::reset();
    CommonConfig::reset();
    QOR_MapConfigData::reset();
    QOR_MapPath::reset();
    QOR_MapDivider::reset();
    WorldMapUtil::reset();
    HookControl::reset();
    ThingUtil::reset();
    PlayerData::reset();
    // The hero is held here as well as in the entity registry, so both have to let go of it before
    // the main loop is reset.
    RolePlayer::setHero(nullptr);
    QOR_PoolManager::reset();
    // The hero's objects go with the scene, before the engine's own statics.
    engine::MainLoop::reset();
    MapUtil::mapData.reset();
    QOR_MapConfig::reset();
    GlobalVar::reset();
    MsgUtil::reset();
}

void TravelFixture::loadTables(std::initializer_list<std::pair<std::string, std::string>> tables) {
    TestPackWriter writer;
    for (const auto& [name, json] : tables) writer.add(name, json);
    const engine::Bytes pack = writer.pack();
    QOR_ConfigManager::getInstance().packArrived(&pack);
}

// Each character is one cell: '#' is blocked with area 0, a digit is a walkable cell of that area.
// Rows must be as long as the first, which sets the width. Sizes are stored in 16 bits, so cells
// times cellPixels must stay below 32768; three cells of 100 pixels give 300.
void TravelFixture::loadMap(const std::vector<std::string>& grid, int cellPixels,
                            const std::vector<std::pair<int, int>>& mesh, int meshSize) {
    mptfixture::MapSpec spec;
    spec.cellWidth = static_cast<std::int16_t>(cellPixels);
    spec.cellHeight = static_cast<std::int16_t>(cellPixels);
    spec.gridYNum = static_cast<std::int16_t>(grid.size());
    spec.gridXNum = static_cast<std::int16_t>(grid.empty() ? 0 : grid[0].size());
    spec.gridWidth = static_cast<std::int16_t>(spec.gridXNum * cellPixels);
    spec.gridHeight = static_cast<std::int16_t>(spec.gridYNum * cellPixels);
    for (const std::string& row : grid) {
        spec.flags.emplace_back();
        spec.areas.emplace_back();
        for (char cell : row) {
            const bool blocked = cell == '#';
            spec.flags.back().push_back(blocked ? 1 : 0);
            spec.areas.back().push_back(blocked ? 0 : static_cast<std::uint8_t>(cell - '0'));
        }
    }
    for (const Cell& cell : navfixtures::squares(mesh, static_cast<float>(meshSize))) {
        mptfixture::Triangle triangle{};
        int at = 0;
        // Corners are stored as x, y pairs, filling vertices 0 to 5. Fractions are cut off, so
        // mesh sizes should be whole numbers.
        for (engine::Vector2 vertex : {cell.pointA(), cell.pointB(), cell.pointC()}) {
            triangle.vertices[at++] = static_cast<std::int32_t>(vertex.x);
            triangle.vertices[at++] = static_cast<std::int32_t>(vertex.y);
        }
        for (int side = 0; side < 3; ++side) triangle.links[side] = cell.links()[side];
        spec.triangles.push_back(triangle);
    }
    auto map = std::make_shared<MapData>();
    // On failure this leaves the function at once, and MapUtil::mapData keeps what it held before.
    ASSERT_TRUE(map->read(mptfixture::write(spec, mptfixture::Layout::V4626), true));
    MapUtil::mapData = std::move(map);
}

// Player data and hero are given the same record, so a scene or level changed through one is seen
// through the other. GlobalVar::roleId must match the record's id. The returned reference holds as
// long as the registry or RolePlayer keeps the hero, which ends with resetAll().
RolePlayer& TravelFixture::makeHero(std::int32_t scene, float px, float py) {
    auto record = std::make_shared<RoleData>();
    record->roleId = 77;
    record->kind = AnKind::PLAYER;
    record->scene_id = scene;
    record->px = px;
    record->py = py;
    GlobalVar::roleId = 77;
    PlayerData::getInstance().data(record);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    ThingUtil::instance().add(hero);
    RolePlayer::setHero(hero);
    return *hero;
}
