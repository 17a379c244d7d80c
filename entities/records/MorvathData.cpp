/*
 * Looks up the worn model's name by the stored id on every call and keeps no copy.
 */
#include "entities/records/MorvathData.h"

#include "data/QOR_RoleConfigUtil.h"

std::optional<std::string> MorvathData::srcId() const {
    return QOR_RoleConfigUtil::getShenJianModelName(_morvathId);
}
