/*
 * Checks the current dungeon's type; a global duplicate id of 0 means none.
 */
#include "entities/records/DungeonKind.h"

#include "core/GlobalVar.h"
#include "world/MapUtil.h"

bool DungeonKind::currentIs(DupType type) {
    return GlobalVar::duplicateId != 0 && MapUtil::CheckDupType(GlobalVar::duplicateId, type);
}
