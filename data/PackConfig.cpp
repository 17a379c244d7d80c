/*
 * Finds one row of a named table held by QOR_ConfigManager and returns a pointer that keeps the
 * whole table alive. Integer ids are turned into text first, because rows are keyed by text. A
 * missing table, a missing id and a row that is not a dictionary look the same to the caller:
 * null.
 */
#include "data/PackConfig.h"

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "resources/StringCache.h"

namespace {

PackConfig::Row dictionaryRow(const PackConfig::Row& table, const engine::Json& row) {
    // Shares ownership of the table while pointing at the row inside it.
    return row.is_object() ? PackConfig::Row(table, &row) : nullptr;
}

}  // namespace

std::optional<PackConfig::Row> PackConfig::findRow(const std::string& name, std::string_view id) {
    const Row table = QOR_ConfigManager::getInstance().getJsonTable(name);
    if (!table || !table->is_object()) return std::nullopt;
    const auto found = table->find(id);
    if (found == table->end()) return std::nullopt;
    return dictionaryRow(table, *found);
}

PackConfig::Row PackConfig::rowOf(const std::string& name, std::string_view id) {
    return findRow(name, id).value_or(nullptr);
}

PackConfig::Row PackConfig::getItemConfig(std::int32_t id) {
    return getItemConfig(StringCache::getInstance().getNumStr(id));
}

PackConfig::Row PackConfig::getThingConfig(std::string_view id) {
    // A monster entry that is not a dictionary still counts as found and gives null, so the NPC
    // table is not tried.
    if (std::optional<Row> monster = findRow("monster_cfg", id)) return *monster;
    return rowOf("npc_cfg", id);
}

PackConfig::Row PackConfig::getThingConfig(std::int32_t id) {
    return getThingConfig(StringCache::getInstance().getNumStr(id));
}

PackConfig::Row PackConfig::GetWorldBossActCfgBySceneId(std::int32_t sceneId) {
    const Row table = QOR_ConfigManager::getInstance().getJsonTable("world_boss_act_cfg");
    if (!table || !table->is_object()) return nullptr;
    for (const engine::Json& row : *table) {
        // A row without "room_id" reads as 0 here.
        if (JsonUtil::getInt(&row, "room_id") == sceneId) return dictionaryRow(table, row);
    }
    return nullptr;
}
