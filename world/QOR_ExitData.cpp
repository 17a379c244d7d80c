#include "world/QOR_ExitData.h"

#include <string>

#include "data/ConfigField.h"
#include "data/PackConfig.h"
#include "entities/PlayerData.h"

const QOR_ExitData::Row& QOR_ExitData::SceneCfg() {
    if (!_scene_cfg) _scene_cfg = PackConfig::getSceneConfig(std::to_string(sceneId));
    return _scene_cfg;
}

bool QOR_ExitData::IsForGotoAWBossScene() {
    const Row& row = SceneCfg();
    return row && ConfigField::getInt(row.get(), "type", "scenes_cfg") == 1;
}

bool QOR_ExitData::IsLevelCanGotoScene() {
    if (!IsForGotoAWBossScene()) return true;
    const PackConfig::Row act = PackConfig::GetWorldBossActCfgBySceneId(sceneId);
    if (!act) return true;
    return PlayerData::getInstance().data.lvl() >=
           ConfigField::getInt(act.get(), "boss_lv", "world_boss_act_cfg");
}
