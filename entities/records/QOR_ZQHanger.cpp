/*
 * Passes the current role system and level to the configuration on each call, so a changed lvl or
 * resType takes effect at once; the second model ignores gender.
 */
#include "entities/records/QOR_ZQHanger.h"

#include "data/QOR_RoleConfigUtil.h"

std::optional<std::string> QOR_ZQHanger::getMountPoint(std::int32_t gender) const {
    return QOR_RoleConfigUtil::getMountPoint(resType, lvl, gender);
}

std::optional<std::string> QOR_ZQHanger::getSrcCid(std::int32_t gender) {
    return QOR_RoleConfigUtil::getModel(resType, lvl, gender);
}

std::optional<std::string> QOR_ZQHanger::getSrcCid2(std::int32_t) {
    return QOR_RoleConfigUtil::getModel2(resType, lvl);
}
