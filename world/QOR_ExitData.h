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

    std::int32_t sceneId = 0;
    float targetX = 0;
    float targetY = 0;

  private:
    std::shared_ptr<const engine::Json> sceneCfg_;
    bool sceneCfgRead_ = false;
};
