#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/QOR_PointVo.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

// Mode 3 of the map editor: named groups of points per scene, edited in place in the design
// point index, shown as sphere markers under "Thing" and written as the client's JSON table and
// the server's Lua table. Main thread of the development scene only.
class PointCollectTool {
  public:
    static constexpr std::string_view kClientFile = "/GameAssets/Config/point_cfg.json";
    static constexpr std::string_view kServerFile = "/GameAssets/Lua/public/Config/point_cfg.lua";

    static PointCollectTool& getInstance();
    // Forgets the tool and its markers (tests).
    static void reset();

    void Update();
    void GeneratePointCollect(std::int32_t sceneid, const std::optional<std::string>& group);
    void AddPoint(std::int32_t px, std::int32_t py, std::int32_t dir);
    void InsertPointGo(const QOR_PointVo& vo);
    void InsertPonitData(const QOR_PointVo& vo);
    void DeletePoint(engine::GameObject* marker);
    std::vector<std::string> GetPointGroup() const;
    void AddGroup(const std::string& group);
    void DeleteGroup(const std::string& group, std::int32_t sceneId);
    void Reset();
    void ClearAllPoints();
    // Both number the points 1..n in write order and keep those ids in the index.
    bool SaveToClient();
    bool SaveToServer();
    void CleanEmptySceneData();

    // The object "Thing" the markers stand under, found again once destroyed.
    engine::GameObject* thing();

    std::vector<engine::Ref<engine::GameObject>> pointGoList;
    std::optional<std::string> group;
    std::int32_t sceneid = 0;
    std::int32_t dir = 0;
    engine::Ref<engine::GameObject> selectGo;

  private:
    PointCollectTool() = default;
    bool hasCurrent() const { return sceneid != 0 && group && !group->empty(); }
    void destroyMarkers();
    // Visits every point in write order with its new id.
    template <typename Visit>
    void eachNumbered(Visit visit);
    static std::optional<engine::RaycastHit> pick();

    engine::Ref<engine::GameObject> _thing;
};
