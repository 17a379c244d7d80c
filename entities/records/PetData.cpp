/*
 * Keeps a follower's record and picks its configuration row and model by follow type. The id
 * setter leads to loadConfig, so followType has to be set before beast_id, and master_id before a
 * swordsman's name is built. modelSrc and srcCid call each other, but an escort ends in srcCid and
 * the other types end in modelSrc, which keeps the calls from looping.
 */
#include "entities/records/PetData.h"

#include <string>

#include "data/LanUtil.h"
#include "data/PackConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_RoleConfigUtil.h"
#include "data/TextMgr.h"
#include "entities/records/AnKind.h"
#include "entities/records/RecordRow.h"
#include "entities/records/ThingRecordHost.h"

PetData::PetData() {
    showShadow = false;
    kind = AnKind::PET;
}

void PetData::mount_shape(std::int32_t value) {
    _mount_shape = value;
    _mountsData = value;
}

void PetData::weapon_shape(std::int32_t value) {
    _weapon_shape = value;
    // A new record is built on each change, so a holder of the earlier pointer still sees the
    // earlier weapon.
    _weaponData = std::make_shared<RoleSysData>(value, _weaponType);
}

void PetData::beast_id(std::int32_t id) {
    _beast_id = id;
    loadConfig();
}

void PetData::followTarget(std::int32_t value) {
    _followTarget = value;
    // Gives an escort whose row was not found earlier another try; the lookup still uses
    // _beast_id, not the target.
    if (_followType == kEscort) loadConfig();
}

void PetData::loadConfig() {
    // The first row found stays: a later beast_id changes the id but not the row. A lookup that
    // gave nothing is repeated on the next call.
    if (_config) return;
    if (_followType == kEscort) {
        _config = PackConfig::getThingConfig(_beast_id);
    } else if (_followType == kSwordsman) {
        _config = PackConfig::getWuxiaConfig(std::to_string(_beast_id));
        if (_config) nameSwordsman();
    }
}

void PetData::nameSwordsman() {
    const Text name = RecordRow::text(_config, "name");
    // The plain name is stored first, so it remains when the master id is 0 or no host or master
    // record is found.
    nickname(name);
    ThingRecordHost* host = ThingRecordHost::current();
    if (_master_id == 0 || !host) return;
    const std::shared_ptr<ThingData> master = host->recordOf(_master_id);
    if (!master) return;
    const std::string pattern = TextMgr::getUITranslation("{0}的{1}");
    const std::string own = name.value_or("");
    // With the pattern as written, master "A" and own name "B" give "A的B"; a pattern that cannot
    // be formatted leaves "B".
    nickname(
        LanUtil::compositeFormat(pattern, {master->nickname().value_or(""), own}).value_or(own));
}

ThingData::Text PetData::modelSrc() {
    switch (_followType) {
        case kEscort: {
            Text model = RecordRow::text(_config, "model_src");
            return model ? model : srcCid();
        }
        case kSwordsman:
            return QOR_RoleConfigUtil::getHeroModelName(_beast_id);
        case kMagicItem:
            return QOR_RoleConfigUtil::getLingBaoModelName(_beast_id);
        case kSpiritBeast:
            return QOR_RoleConfigUtil::getLingShouModelName(_beast_id);
        case kFairyChild:
            return QOR_RoleConfigUtil::getXianWaModelName(_beast_id);
        default:
            return QOR_RoleConfigUtil::getModelNameEx(static_cast<std::int32_t>(roleId));
    }
}

ThingData::Text PetData::srcCid() {
    if (_followType != kEscort) return modelSrc();
    const Text id = cid();
    if (!id) return std::nullopt;
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("escort_girl_cfg");
    // The id is the first step of the path: cid "12" reads "12.model".
    return RecordRow::text(table, *id + ".model");
}

void PetData::UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t id) {
    const auto shape = static_cast<std::int32_t>(id);
    if (cmd == S2CUpdateDescCmd::FeiPan) {
        mount_shape(shape);
        _mountType = static_cast<std::int32_t>(S2CUpdateDescCmd::FeiPan);
    } else if (cmd == S2CUpdateDescCmd::BeiShi && id != 0) {
        _wingData = std::make_shared<QOR_WingData>(shape, S2CUpdateDescCmd::BeiShi);
    }
}
