/*
 * Keeps the first usable skill table in a shared pointer, so later calls skip the table store
 * until reset drops it.
 */
#include "data/QOR_SkillConfig.h"

#include "data/QOR_ConfigManager.h"

std::shared_ptr<const engine::Json> QOR_SkillConfig::getConfig() {
    if (playerSkill) return playerSkill;
    auto table = QOR_ConfigManager::getInstance().getJsonTable("skill_cfg");
    if (table && table->is_object()) playerSkill = std::move(table);
    return playerSkill;
}

void QOR_SkillConfig::reset() {
    playerSkill.reset();
}
