/*
 * Chooses the model table and the attachment point by the type fixed at construction; types other
 * than Wing and BeiShi give none, so callers have to expect an empty result.
 */
#include "entities/records/QOR_WingData.h"

#include "data/QOR_RoleConfigUtil.h"

std::optional<std::string> QOR_WingData::srcId() const {
    if (_wingType == S2CUpdateDescCmd::BeiShi)
        return QOR_RoleConfigUtil::getBeiShiModelName(_wingId, 0);
    if (_wingType == S2CUpdateDescCmd::Wing) return QOR_RoleConfigUtil::geWingModelName(_wingId, 0);
    return std::nullopt;
}

std::optional<std::string> QOR_WingData::getWingPoint(std::int32_t) const {
    if (_wingType == S2CUpdateDescCmd::Wing) return "B_chibang";
    if (_wingType == S2CUpdateDescCmd::BeiShi) return "guadian";
    return std::nullopt;
}
