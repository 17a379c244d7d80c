#include "world/QOR_ExitData.h"

#include <string>

#include "data/PackConfig.h"

const std::shared_ptr<const engine::Json>& QOR_ExitData::SceneCfg() {
    if (!sceneCfgRead_) {
        sceneCfg_ = PackConfig::getSceneConfig(std::to_string(sceneId));
        sceneCfgRead_ = true;
    }
    return sceneCfg_;
}
