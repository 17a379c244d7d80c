#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/InsertionOrderedMap.h"

// One jump point (a source and a target point on one map), and through its static members the
// map editor's store of jump points and exits per scene with its two files. Main thread of the
// development scene only.
class JumpPointData {
  public:
    using List = std::vector<std::shared_ptr<JumpPointData>>;
    using Store = engine::InsertionOrderedMap<std::int32_t, List>;

    static constexpr std::string_view kClientFile = "/GameAssets/Config/jumppoint_cfg.json";
    static constexpr std::string_view kServerFile =
        "/GameAssets/Lua/public/Config/jumppoint_cfg.lua";

    // Takes the next id of the run, whether or not it is added to the store.
    JumpPointData(float sourceX, float sourceY, float destinationX, float destinationY);

    std::int32_t pointid = 0;
    // Set only for exits read from the file.
    std::optional<std::string> name;
    float posX = 0;
    float posY = 0;
    float targetX = 0;
    float targetY = 0;

    static std::shared_ptr<JumpPointData> AddJumpPoint(std::int32_t mapid, float sourceX,
                                                       float sourceY, float destinationX,
                                                       float destinationY);
    static std::shared_ptr<JumpPointData> AddExit(std::int32_t mapid, float sourceX, float sourceY,
                                                  float destinationX, float destinationY);
    static const List* GetJumpPointList(std::int32_t mapid);
    static const List* GetExitList(std::int32_t mapid);
    static std::shared_ptr<JumpPointData> GetJumpPoint(std::int32_t mapid, std::int32_t id);
    static std::shared_ptr<JumpPointData> GetExit(std::int32_t mapid, std::int32_t id);
    static void RemoveJumpPoint(std::int32_t mapid, std::int32_t id);
    static void RemoveExit(std::int32_t mapid, std::int32_t id);

    // Appends what the editor file holds; a file that cannot be read whole adds nothing.
    static void LoadFromClient();
    // Each written scene carries the exits read for it, so a save loses none.
    static bool SaveToClient();
    static bool SaveToServer();
    // Drops the jump points of scenes that the scene table does not know (exits stay in memory),
    // then writes both files.
    static void CleanEmptySceneData();

    static std::int32_t globalguid;
    static Store jumppointlist;
    static Store exitlist;

    // An empty store and counter (tests).
    static void reset();

  private:
    static std::shared_ptr<JumpPointData> add(Store& store, std::int32_t mapid, float sourceX,
                                              float sourceY, float destinationX,
                                              float destinationY);
    static std::string exitsText(const List& exits);
};
