#pragma once

#include <cstdint>
#include <memory>

#include "engine/codec/JsonReader.h"
#include "world/ScData.h"

// An exit to another scene, from the spawn table or a gate announced by the server.
class QOR_ExitData : public ScData {
  public:
    using Row = std::shared_ptr<const engine::Json>;

    // The target scene's "scenes_cfg" row, kept once found.
    const Row& SceneCfg();
    // The target is a world-boss scene (row "type" 1).
    bool IsForGotoAWBossScene();
    // A world-boss target asks for the hero's level to reach the activity's "boss_lv".
    bool IsLevelCanGotoScene();

    std::int32_t sceneId = 0;
    float targetX = 0;
    float targetY = 0;

  private:
    Row _scene_cfg;
};
