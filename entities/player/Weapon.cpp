/*
 * Resolves a weapon to the path of its model under "roles/weapon". getFilePath asks the virtual
 * getModelName on every call, so an override of the name also changes the path.
 */
#include "entities/player/Weapon.h"

#include "data/QOR_RoleConfigUtil.h"
#include "entities/records/ActorScript.h"
#include "entities/records/QOR_IPlayerEqu.h"
#include "resources/UrlManager.h"

Weapon::Weapon(std::int32_t weaponId, engine::Transform* owner, std::int32_t gender)
    : OtherBase(owner), gender(gender), _weaponId(weaponId) {
    floderPath = "mounts/effects";
}

// The record is only stored: _weaponId stays 0, so getModelName answers with the gender's default
// model.
Weapon::Weapon(std::shared_ptr<QOR_IPlayerEqu> weaponData, engine::Transform* owner,
               std::int32_t gender)
    : OtherBase(owner), _weaponData(std::move(weaponData)), gender(gender) {
    floderPath = "mounts/effects";
}

std::string Weapon::getModelName() const {
    if (_weaponId != 0)
        return QOR_RoleConfigUtil::geWeaponModelName(_weaponId, gender).value_or("");
    return ActorScript::GetConfText({"role_cfg", gender, "default_weapon_model"}).value_or("");
}

std::string Weapon::getFilePath() const {
    return UrlManager::ModelPath(getModelName(), "roles/weapon");
}
