#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/QOR_PointVo.h"
#include "engine/core/InsertionOrderedMap.h"

// One spawn of the map editor, and through its static members the store of monster spawns, NPC
// spawns and scene exits per scene, with its four files (JSON for the client, Lua for the
// server). Main thread of the development scene only.
class NPCSpawnData {
  public:
    using List = std::vector<std::shared_ptr<NPCSpawnData>>;
    using Store = engine::InsertionOrderedMap<std::uint32_t, List>;

    // NPC prototypes start here; a smaller proto id in the NPC list is the target scene of an exit.
    static constexpr std::uint32_t kFirstNpcProto = 100000;

    static constexpr std::string_view kMonsterJson = "/GameAssets/Config/monster_spawn_cfg.json";
    static constexpr std::string_view kNpcJson = "/GameAssets/Config/npc_spawn_cfg.json";
    static constexpr std::string_view kMonsterLua =
        "/GameAssets/Lua/public/Config/monster_spawn_cfg.lua";
    static constexpr std::string_view kNpcLua = "/GameAssets/Lua/public/Config/npc_spawn_cfg.lua";

    // Takes the next value of the counter as its spawn id.
    NPCSpawnData(std::uint32_t proto, float px, float py, std::int32_t dir);

    std::uint32_t spawnid = 0;
    std::uint32_t protoid = 0;
    std::string name;
    std::string desc;
    float px = 0;
    float py = 0;
    float targetX = 0;
    float targetY = 0;
    std::int32_t dir = 0;

    bool isExit() const { return protoid < kFirstNpcProto; }

    static std::shared_ptr<NPCSpawnData> AddSpawn(std::uint32_t sceneId, std::uint32_t protoId,
                                                  float px, float py, std::int32_t dir);
    // Moves the scene's spawn of that NPC prototype when there is one.
    static std::shared_ptr<NPCSpawnData> AddNPCSpawn(std::uint32_t sceneId, std::uint32_t protoId,
                                                     float px, float py, std::int32_t dir,
                                                     std::string name);
    static std::shared_ptr<NPCSpawnData> GetSpawn(std::uint32_t sceneId, std::uint32_t spawnId);
    static std::shared_ptr<NPCSpawnData> GetNPCSpawn(std::uint32_t sceneId, std::uint32_t spawnId);
    static const List* GetSpawnList(std::uint32_t sceneId);
    static const List* GetNPCSpawnList(std::uint32_t sceneId);
    static void RemoveSpawn(std::uint32_t sceneId, std::uint32_t spawnId);
    static void RemoveNPCSpawn(std::uint32_t sceneId, std::uint32_t spawnId);
    // The design points of the group in the scene, or null.
    static const std::vector<QOR_PointVo>* GetPointSpawnList(const std::string& group,
                                                             std::int32_t sceneId);

    // Appends what the two JSON files hold; a file that cannot be read whole adds nothing.
    static void LoadSpawnFromClient();
    static bool SaveToClient();
    static bool SaveNPCToClient();
    static bool SaveToServer();
    static bool SaveNPCToServer();
    // Drops the spawns of scenes (and exits to scenes) that the scene table does not know, then
    // writes all four files.
    static void CleanEmptySceneData();

    static std::uint32_t globalguid;
    static Store monsterspawnlist;
    static Store localnpcspawnlist;

    // An empty store and counter (tests).
    static void reset();

  private:
    static std::string jsonText(const Store& store, bool npcRows);
};
