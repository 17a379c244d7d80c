/*
 * Answers questions about the current map and about scene configuration. Cell queries turn a
 * position into a column and row and read the grid in mapData, while path and line queries use its
 * navigation mesh, whose coordinates are 100 times those of the callers. Scene lookups read
 * configuration by scene id and need no loaded map. The hero's position and scene serve as the
 * reference point or the default for some searches.
 */
#include "world/MapUtil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/ConfigField.h"
#include "data/QOR_ConfigManager.h"
#include "entities/RolePlayer.h"
#include "entities/records/ThingData.h"
#include "world/Cell.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/Rounding.h"

namespace {

// Short of the target, so that a walk never ends exactly on an edge of the mesh.
constexpr float kEndMargin = 0.03f;
// Sampling distance along a line in getNearest and getJumpPoint; gaps in the mesh narrower than
// this can be stepped over.
constexpr float kLineStep = 0.1f;
constexpr float kStartNudge = 0.3f;
constexpr double kNearRadius = 10;

// The result points into the table, so the caller must hold the table for as long as it uses the
// row.
const engine::Json* rowOf(const std::shared_ptr<const engine::Json>& table, std::int32_t key) {
    if (!table || !table->is_object()) return nullptr;
    const auto found = table->find(std::to_string(key));
    return found == table->end() ? nullptr : &*found;
}

// The "dup_type" of the dungeon's row, or none when the dungeon has no row.
std::optional<std::int32_t> dupTypeOf(std::int32_t dupId) {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("dup_cfg");
    const engine::Json* row = rowOf(table, dupId);
    if (!row) return std::nullopt;
    return ConfigField::getInt(row, "dup_type", "dup_cfg");
}

// The current map, or an empty grid before the first one: nothing walkable, every bit set.
const MapData& grid() {
    // The reference returned here is good only while mapData keeps the same map, so use it within
    // one call and don't store it.
    static const MapData noMap;
    return MapUtil::mapData ? *MapUtil::mapData : noMap;
}

}  // namespace

// Truncation goes toward zero, not down: a position half a cell left of the origin gives column 0,
// not -1.
engine::Vector2 MapUtil::getCellPoint(double x, double y) {
    return {static_cast<float>(std::trunc(x / QOR_MapConfig::cellWidth)),
            static_cast<float>(std::trunc(y / QOR_MapConfig::cellHeight))};
}

// Gives the center of the cell, so column 3 maps to 3.5 cell widths.
engine::Vector2 MapUtil::getPixelPoint(float x, float y) {
    const float w = QOR_MapConfig::cellWidth;
    const float h = QOR_MapConfig::cellHeight;
    return {w * x + w * 0.5f, h * y + h * 0.5f};
}

engine::Vector2 MapUtil::getCenterPixelPoint(engine::Vector2 pos) {
    const engine::Vector2 cell = getCellPoint(pos.x, pos.y);
    return getPixelPoint(cell.x, cell.y);
}

std::int32_t MapUtil::getPointValue(std::int32_t x, std::int32_t y) {
    return grid().getFlag(x, y);
}

bool MapUtil::canWalk(float px, float py) {
    const engine::Vector2 cell = getCellPoint(px, py);
    return grid().isWalk(truncToInt(cell.x), truncToInt(cell.y));
}

bool MapUtil::hasMask(float px, float py, GridType gt) {
    const engine::Vector2 cell = getCellPoint(px, py);
    return grid().hasMask(truncToInt(cell.x), truncToInt(cell.y), gt);
}

std::int32_t MapUtil::getAreaType(float px, float py) {
    const engine::Vector2 cell = getCellPoint(px, py);
    const int cx = truncToInt(cell.x);
    const int cy = truncToInt(cell.y);
    const MapData& map = grid();
    if (map.isWalk(cx, cy)) return map.getAreaFlag(cx, cy);
    // A blocked cell takes the area of the first walkable neighbor, so the order of offsetX and
    // offsetY decides which area wins on a border. Both tables are read with the same index and
    // must stay equally long.
    for (std::size_t i = 0; i < offsetX.size(); ++i) {
        if (map.isWalk(cx + offsetX[i], cy + offsetY[i])) {
            return map.getAreaFlag(cx + offsetX[i], cy + offsetY[i]);
        }
    }
    return 0;
}

Cell* MapUtil::getCellByPos(engine::Vector2 pos) {
    if (!mapData || !mapData->nav) return nullptr;
    return mapData->nav->FindClosestCell(pos * 100);
}

// Fills path in mesh coordinates, 100 times the input; gotoPoint scales them back. A start just
// off the mesh is tried again a little to each side, because a position on the rim can miss every
// cell.
bool MapUtil::getPath(engine::Vector2 startPoint, engine::Vector2 endPoint,
                      std::vector<engine::Vector2>& path) {
    engine::Vector2 start = startPoint;
    if (!onMesh(start)) {
        for (engine::Vector2 nudge : {engine::Vector2{kStartNudge, 0},
                                      {-kStartNudge, 0},
                                      {0, kStartNudge},
                                      {0, -kStartNudge}}) {
            start = startPoint + nudge;
            if (onMesh(start)) break;
        }
    }
    // Cleared before the mesh check, so a reused vector doesn't keep its old points when no map is
    // loaded.
    path.clear();
    if (!mapData || !mapData->nav) return false;
    return mapData->nav->FindPath(start * 100, endPoint * 100, path);
}

// Equal points count as no walk: the result is false with an empty path.
bool MapUtil::gotoPoint(engine::Vector2 stPoint, engine::Vector2 endPoint,
                        std::vector<engine::Vector2>& path) {
    if (stPoint == endPoint) {
        path.clear();
        return false;
    }
    if (!getPath(stPoint, endPoint, path)) return false;
    for (engine::Vector2& point : path) point = point * 0.01f;
    return true;
}

bool MapUtil::CanWalkThePath(engine::Vector2 p1, engine::Vector2 p2) {
    // The buffer is shared by all calls, so this must run on one thread at a time.
    static std::vector<engine::Vector2> path;
    if (!gotoPoint(p1, p2, path)) return false;
    // More than two points means the route has to bend, so the straight line is blocked. Two equal
    // points are refused below as a walk of no length.
    if (path.size() > 2) return false;
    return path.size() < 2 || path[0] != path[1];
}

// Splits each leg into points one cell width apart. Were cells 40 wide, a leg of 100 would give
// ceil(2.5) = 3 points at 0, 40 and 80, and the next leg would add its own start at 100.
std::vector<engine::Vector2> MapUtil::calcPath(std::span<const engine::Vector2> paths) {
    std::vector<engine::Vector2> result;
    if (paths.empty()) return result;
    const float cell = QOR_MapConfig::cellWidth;
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        const engine::Vector2 from = paths[i];
        const engine::Vector2 to = paths[i + 1];
        const int length = truncToInt(engine::Vector2::distance(from, to));
        // Short legs add just their start. This also catches a length of 0, which would otherwise
        // divide by zero below.
        if (length <= cell) {
            result.push_back(from);
            continue;
        }
        const int steps = static_cast<int>(std::ceil(length / cell));
        const engine::Vector2 step = (to - from) * (cell / static_cast<float>(length));
        for (int j = 0; j < steps; ++j) result.push_back(from + step * static_cast<float>(j));
    }
    // The loop adds no leg's end, so the last point is added here; a path of a single point comes
    // back as that point.
    if (result.empty() || result.back() != paths.back()) result.push_back(paths.back());
    return result;
}

engine::Vector2 MapUtil::getNearest(engine::Vector2 p1, engine::Vector2 p2) {
    const engine::Vector2 dir = (p2 - p1).normalized();
    const float length = engine::Vector2::distance(p1, p2) - kEndMargin;
    // Points closer than the margin have nowhere to go.
    if (length <= 0) return p1;
    float reached = 0;
    do {
        const float next = std::min(length, reached + kLineStep);
        if (!onMesh(p1 + dir * next)) break;
        reached = next;
    } while (reached < length);
    return p1 + dir * reached;
}

// Scans backward from p2, so it finds ground beyond a gap that would stop getNearest. Without
// isEage it takes the first ground met; with it, the scan crosses that ground to its side nearer
// p1. For a distance of 1.03 and ground from 0.55 to 0.85, the results lie at about 0.8 and 0.6.
engine::Vector2 MapUtil::getJumpPoint(engine::Vector2 p1, engine::Vector2 p2, bool isEage) {
    const engine::Vector2 dir = (p2 - p1).normalized();
    float d = engine::Vector2::distance(p1, p2) - kEndMargin;
    bool seenGround = false;
    while (true) {
        if (onMesh(p1 + dir * d)) {
            if (!isEage) break;
            seenGround = true;
        } else if (seenGround) {
            // This sample has just left the ground, so one step back toward p2 returns to the last
            // sample that was on it.
            d += kLineStep;
            break;
        }
        d -= kLineStep;
        if (d <= 0) {
            d = 0;
            break;
        }
    }
    return p1 + dir * d;
}

// The point reached is moved to the center of its cell, so the result can lie slightly off the
// line.
engine::Vector2 MapUtil::getNearestPixPoint(engine::Vector2 p1, engine::Vector2 p2) {
    return getCenterPixelPoint(getNearest(p1, p2));
}

// Tries 18 points on a circle around endpoint, 20 degrees apart, and returns the walkable one
// nearest the hero. Angles count from the hero-to-endpoint direction, so 180 is the side facing
// the hero. The endpoint itself isn't tried, and with no walkable sample the default vector is
// returned.
engine::Vector2 MapUtil::findNearCanWalkPoint(engine::Vector2 endpoint) {
    const engine::Vector2 hero = heroPosition();
    const double theta = std::atan2(double{endpoint.y} - hero.y, double{endpoint.x} - hero.x) *
                         180 / std::numbers::pi;
    engine::Vector2 best;
    float bestDistance = 0;
    bool found = false;
    for (int off = 20; off <= 360; off += 20) {
        const double phi = (theta + off) * std::numbers::pi / 180;
        const engine::Vector2 sample{static_cast<float>(endpoint.x + kNearRadius * std::cos(phi)),
                                     static_cast<float>(endpoint.y + kNearRadius * std::sin(phi))};
        if (!canWalk(sample.x, sample.y)) continue;
        // Squared distances order the samples just as real ones would, without a square root.
        const float distance = (sample - hero).sqrMagnitude();
        if (!found || distance < bestDistance) {
            best = sample;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

std::int32_t MapUtil::getCopyType(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).copy_type();
}

const engine::Json* MapUtil::getExits(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).exits();
}

const engine::Json* MapUtil::getJumps(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).jump();
}

std::int32_t MapUtil::getLoadingStates(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).no_loading();
}

std::int32_t MapUtil::getNeverFlyShoe(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).neverFlyShoe();
}

std::int32_t MapUtil::getNeverSameJump(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).neverSameJump();
}

std::int32_t MapUtil::getNoRevive(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).no_revive();
}

const engine::Json* MapUtil::getPkStates(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).pkState();
}

const engine::Json* MapUtil::getSkyBg(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).skybg();
}

const engine::Json* MapUtil::getMoveBg(std::int32_t sceneId) {
    return QOR_MapConfigData::getMapConfig(sceneId).movebg();
}

std::shared_ptr<const engine::Json> MapUtil::getEffects(std::int32_t sceneId) {
    auto table = QOR_ConfigManager::getInstance().getJsonTable("scene_effect");
    const engine::Json* row = rowOf(table, sceneId);
    // Points at the row but shares ownership of the whole table, so the row stays valid for as
    // long as the caller holds the result.
    return row ? std::shared_ptr<const engine::Json>(table, row) : nullptr;
}

engine::Vector2 MapUtil::findMonsterBornPoint(const std::string& monsterId, std::int32_t mapId) {
    // A mapId of -1 stands for the hero's current scene, which is 0 when there is no hero.
    const std::int32_t scene = mapId == -1 ? heroScene() : mapId;
    return QOR_MapConfigData::getMapConfig(scene).findMonsterBornPoint(monsterId) + bornPointOffset;
}

bool MapUtil::CheckDupType(std::int32_t dupId, DupType type) {
    // The span refers to the parameter itself, which outlives the nested call.
    return CheckDupType(dupId, std::span<const DupType>(&type, 1));
}

// A dungeon without a row matches no type, and an empty list of types also gives false.
bool MapUtil::CheckDupType(std::int32_t dupId, std::span<const DupType> types) {
    const std::optional<std::int32_t> dupType = dupTypeOf(dupId);
    if (!dupType) return false;
    return std::any_of(types.begin(), types.end(),
                       [&](DupType type) { return static_cast<std::int32_t>(type) == *dupType; });
}

std::int32_t MapUtil::heroScene() {
    const RolePlayer* hero = RolePlayer::hero();
    return hero && hero->data() ? hero->data()->scene_id : 0;
}

// Without a hero or its data this gives the default vector, and findNearCanWalkPoint then measures
// from there.
engine::Vector2 MapUtil::heroPosition() {
    const RolePlayer* hero = RolePlayer::hero();
    return hero && hero->data() ? engine::Vector2{hero->data()->px, hero->data()->py}
                                : engine::Vector2{};
}
