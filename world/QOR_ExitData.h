#pragma once

#include <cstdint>
#include <memory>

#include "engine/codec/JsonReader.h"
#include "entities/records/ScData.h"

// An exit to another scene and where it lands.
class QOR_ExitData : public ScData {
  public:
    // The target scene's "scenes_cfg" row, looked up once; null when it has none.
    const std::shared_ptr<const engine::Json>& SceneCfg();
    // The target is a world-boss scene (row "type" 1).
    bool IsForGotoAWBossScene();
    // A world-boss target asks for the hero's level to reach the activity's "boss_lv".
    bool IsLevelCanGotoScene();

    std::int32_t sceneId = 0;
    float targetX = 0;
    float targetY = 0;

  private:
    std::shared_ptr<const engine::Json> sceneCfg_;
    bool sceneCfgRead_ = false;
};
