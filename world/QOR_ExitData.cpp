/*
 * Decides from configuration rows whether the hero's level allows an exit.
 */
#include "world/QOR_ExitData.h"

#include <string>

#include "data/ConfigField.h"
#include "data/PackConfig.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"

const std::shared_ptr<const engine::Json>& QOR_ExitData::SceneCfg() {
    // The flag marks the lookup as done because a null result is kept too, so sceneId must be set
    // before the first call.
    if (!sceneCfgRead_) {
        sceneCfg_ = PackConfig::getSceneConfig(std::to_string(sceneId));
        sceneCfgRead_ = true;
    }
    return sceneCfg_;
}

bool QOR_ExitData::IsForGotoAWBossScene() {
    const auto& row = SceneCfg();
    return row && ConfigField::getInt(row.get(), "type", "scenes_cfg") == 1;
}

bool QOR_ExitData::IsLevelCanGotoScene() {
    if (!IsForGotoAWBossScene()) return true;
    const PackConfig::Row act = PackConfig::GetWorldBossActCfgBySceneId(sceneId);
    // No activity row means no level limit, whereas a missing hero is refused below.
    if (!act) return true;
    const auto& hero = PlayerData::getInstance().data();
    return hero && hero->lvl() >= ConfigField::getInt(act.get(), "boss_lv", "world_boss_act_cfg");
}
