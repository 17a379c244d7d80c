/*
 * Looks up one row of the hanger table by id and reads fields from it on demand. The constructor
 * stores a pointer to the row that shares ownership of the whole table; when the id has no row the
 * pointer stays null, and the getters hand that null on to JsonUtil. getPosData turns a riding
 * state into a key of the row and copies the nested placement out.
 */
#include "combat/effects/QOR_PlayerEffectData.h"

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"

namespace {

// States outside the three cases give null, which getPosData answers with a default placement
// without touching the row.
const char* placementKey(RideState state) {
    switch (state) {
        case RideState::None:
            return "nor";
        case RideState::Mount:
            return "ride";
        case RideState::Sword:
            return "plane";
        default:
            return nullptr;
    }
}

}  // namespace

QOR_PlayerEffectData::QOR_PlayerEffectData(std::string sid) : _srcId(std::move(sid)) {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("player_hanger_cfg");
    const engine::Json* found = JsonUtil::getJsonObject(table.get(), _srcId);
    // Shares the table, so that the row lives as long as this record.
    if (found) _config = std::shared_ptr<const engine::Json>(table, found);
}

const engine::Json* QOR_PlayerEffectData::row() const {
    return _config.get();
}

std::optional<std::string> QOR_PlayerEffectData::fileName() const {
    return JsonUtil::getString(row(), "fileName");
}

std::optional<std::string> QOR_PlayerEffectData::typeString() const {
    return JsonUtil::getString(row(), "floder");
}

std::optional<std::string> QOR_PlayerEffectData::modelName() const {
    return JsonUtil::getString(row(), "modelName");
}

QOR_PlayerEffectData::PosData QOR_PlayerEffectData::getPosData(RideState state) const {
    PosData data;
    const char* key = placementKey(state);
    const engine::Json* place = key ? JsonUtil::getJsonObject(row(), key) : nullptr;
    // The result has no bone, on which QOR_PlayerEffect::updateState logs an error and leaves the
    // model where it is.
    if (!place) return data;
    data.pos = {JsonUtil::getFloat(place, "posX"), JsonUtil::getFloat(place, "posY"),
                JsonUtil::getFloat(place, "posZ")};
    data.rot = {static_cast<float>(JsonUtil::getInt(place, "rotX")),
                static_cast<float>(JsonUtil::getInt(place, "rotY")),
                static_cast<float>(JsonUtil::getInt(place, "rotZ"))};
    data.bone = JsonUtil::getString(place, "bone");
    return data;
}
