#include "entities/records/DungeonKind.h"

#include <string>

#include "core/GlobalVar.h"
#include "data/QOR_ConfigManager.h"
#include "entities/records/RecordRow.h"

bool DungeonKind::currentIs(std::int32_t dupType) {
    if (GlobalVar::duplicateId == 0) return false;
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("dup_cfg");
    const std::string path = std::to_string(GlobalVar::duplicateId) + ".dup_type";
    const std::optional<std::int32_t> type = RecordRow::optionalInt(table, path);
    return type && *type == dupType;
}
