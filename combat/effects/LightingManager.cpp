/*
 * Keeps one shared lightning item per caster and skill behind a single instance, which is built on
 * demand and built afresh after a reset.
 */
#include "combat/effects/LightingManager.h"

namespace {

std::unique_ptr<LightingManager>& current() {
    static std::unique_ptr<LightingManager> manager;
    return manager;
}

}  // namespace

LightingManager& LightingManager::instance() {
    if (!current()) current() = std::make_unique<LightingManager>();
    return *current();
}

void LightingManager::reset() {
    if (!current()) return;
    // No tick may outlive its item.
    for (auto& [caster, items] : current()->lightingDic) {
        for (auto& [skill, item] : items) {
            item->Clear();
            item->stopTick();
        }
    }
    current().reset();
}

LightingItem* LightingManager::getItem(std::int64_t attackerId, std::int32_t skillId) {
    // Checked first because the lookup below inserts: a skill without a row would otherwise leave
    // an empty entry in the map.
    if (!CheckSkillEixt(skillId)) return nullptr;
    auto& item = lightingDic[attackerId][skillId];
    if (!item) item = std::make_shared<LightingItem>(attackerId, skillId);
    return item.get();
}

bool LightingManager::CheckSkillEixt(std::int32_t skillId) {
    return LightingItem::configRow(skillId) != nullptr;
}
