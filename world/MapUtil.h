#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "engine/core/Vector2.h"
#include "world/DupType.h"
#include "world/MapData.h"

class Cell;

// Queries on the current map and the scene table. Points are world units unless named pixels.
// Before the first map the grid has no cells and the mesh none either. Main thread.
class MapUtil {
  public:
    // Set by the map renderer after every map read.
    static inline std::shared_ptr<MapData> mapData;
    // The four diagonal neighbours, in the order getAreaType tries them.
    static constexpr std::array<std::int32_t, 4> offsetX{1, 1, -1, -1};
    static constexpr std::array<std::int32_t, 4> offsetY{1, -1, -1, 1};
    static constexpr engine::Vector2 bornPointOffset{0.15f, 0.15f};

    // Cell coordinates, each truncated toward zero.
    static engine::Vector2 getCellPoint(double x, double y);
    // The centre of cell (x, y).
    static engine::Vector2 getPixelPoint(float x, float y);
    static engine::Vector2 getCenterPixelPoint(engine::Vector2 pos);
    // The cell's flag bits; -1 without a map or outside the grid.
    static std::int32_t getPointValue(std::int32_t x, std::int32_t y);

    static bool canWalk(float px, float py);
    static bool hasMask(float px, float py, GridType gt);
    // A blocked point takes the area of its first walkable diagonal neighbour, else 0.
    static std::int32_t getAreaType(float px, float py);

    // The mesh cell under the point, or null.
    static Cell* getCellByPos(engine::Vector2 pos);
    // The mesh path in map pixels, start and end included; a start just off the mesh is moved
    // onto it by 0.3 along an axis. False (path emptied) when there is none.
    static bool getPath(engine::Vector2 startPoint, engine::Vector2 endPoint,
                        std::vector<engine::Vector2>& path);
    // The same in world units; false also for equal points.
    static bool gotoPoint(engine::Vector2 stPoint, engine::Vector2 endPoint,
                          std::vector<engine::Vector2>& path);
    // The mesh path between the points is one straight stretch.
    static bool CanWalkThePath(engine::Vector2 p1, engine::Vector2 p2);
    // The polyline resampled at one cell width along each segment longer than a cell.
    static std::vector<engine::Vector2> calcPath(std::span<const engine::Vector2> paths);

    // The farthest point toward p2 reached in steps of 0.1 without leaving the mesh.
    static engine::Vector2 getNearest(engine::Vector2 p1, engine::Vector2 p2);
    // Stepping back from p2: the first point on the mesh, or with isEage the last one of that
    // stretch before the ground ends again; p1 when none.
    static engine::Vector2 getJumpPoint(engine::Vector2 p1, engine::Vector2 p2, bool isEage);
    // getNearest between the points, snapped to the centre of its cell.
    static engine::Vector2 getNearestPixPoint(engine::Vector2 p1, engine::Vector2 p2);
    // The walkable point of 18 on a circle of 10 round endpoint that is nearest the hero;
    // (0, 0) when none is walkable.
    static engine::Vector2 findNearCanWalkPoint(engine::Vector2 endpoint);

    static std::int32_t getCopyType(std::int32_t sceneId);
    static const engine::Json* getExits(std::int32_t sceneId);
    static const engine::Json* getJumps(std::int32_t sceneId);
    static std::int32_t getLoadingStates(std::int32_t sceneId);
    static std::int32_t getNeverFlyShoe(std::int32_t sceneId);
    static std::int32_t getNeverSameJump(std::int32_t sceneId);
    static std::int32_t getNoRevive(std::int32_t sceneId);
    static const engine::Json* getPkStates(std::int32_t sceneId);
    static const engine::Json* getSkyBg(std::int32_t sceneId);
    static const engine::Json* getMoveBg(std::int32_t sceneId);
    // The scene's row of "scene_effect", sharing the table; null when none.
    static std::shared_ptr<const engine::Json> getEffects(std::int32_t sceneId);
    // mapId -1 means the hero's scene.
    static engine::Vector2 findMonsterBornPoint(const std::string& monsterId, std::int32_t mapId);

    static bool CheckDupType(std::int32_t dupId, DupType type);
    static bool CheckDupType(std::int32_t dupId, std::span<const DupType> types);

    // The hero's scene and position; 0 and (0, 0) without a hero.
    static std::int32_t heroScene();
    static engine::Vector2 heroPosition();

  private:
    static bool onMesh(engine::Vector2 pos) { return getCellByPos(pos) != nullptr; }
};
