/*
 * Chooses and loads the model of a ride from its id. The id's range gives the ride state, which in
 * turn selects the folder and the config lookup for the model name; OtherBase does the loading.
 * Once the model is there, it is handed to the animator control and, for some ids, scaled.
 */
#include "entities/player/Mount.h"

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_RoleConfigUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "entities/core/QOR_AnimatorControl.h"
#include "resources/GameConfigParams.h"
#include "resources/UrlManager.h"

Mount::Mount(std::int32_t mountId, engine::Transform* owner, QOR_AnimatorControl* ac,
             std::int32_t gender)
    : OtherBase(owner), _ac(ac), gender(gender), mountsId(mountId) {
    floderPath = "mounts/effects";
}

// The checks run upwards, so each needs only its upper bound: 1 is None, 2 to 3999 Mount, 4000 to
// 9999 Sit, and 10000 onwards Sword.
RideState Mount::GetRideState() const {
    if (mountsId < 2) return RideState::None;
    if (mountsId < 4000) return RideState::Mount;
    if (mountsId < 10000) return RideState::Sit;
    return RideState::Sword;
}

std::string Mount::rideFolder() const {
    return GetRideState() == RideState::Sit ? "roles/heroseat" : "roles/mounts";
}

std::string Mount::rideModel() const {
    QOR_RoleConfigUtil::Text name;
    switch (GetRideState()) {
        case RideState::Sit:
            if (mountsId == kDefaultSeatId) {
                const auto table = QOR_ConfigManager::getInstance().getJsonTable("global_cfg");
                name =
                    JsonUtil::getString(table.get(), "role_heroseat_model_default_id.StringValue");
            } else {
                name = QOR_RoleConfigUtil::getSeatModelname(mountsId);
            }
            break;
        case RideState::Sword:
            name = QOR_RoleConfigUtil::geRideModelName2(mountsId, gender);
            break;
        case RideState::Mount:
            name = QOR_RoleConfigUtil::geRideModelName(mountsId, gender);
            break;
        default:
            break;
    }
    return name.value_or("");
}

std::string Mount::getModelName() const {
    return rideModel();
}

std::string Mount::getFilePath() const {
    return UrlManager::ModelPath(getModelName(), rideFolder());
}

void Mount::init() {
    if (mountsId == curMountsId) {
        fireInitCallback();
        return;
    }
    OtherBase::init();
    // Starts at -1, so the first init with a real ride id always loads.
    curMountsId = mountsId;
}

bool Mount::isScaledInEdition(std::int32_t rideId) {
    return GameConfigParams::getParam("lang") == "hk" && rideId >= kFirstScaledMount &&
           rideId <= kLastScaledMount;
}

void Mount::loadModelComplete(LoadRequest& lr, const std::any& param) {
    if (_isDispose) return;
    OtherBase::loadModelComplete(lr, param);
    engine::GameObject* model = _go.get();
    // The base leaves no model when the prefab is missing or when the init callback disposed the
    // part.
    if (!model) return;
    if (_ac) _ac->SetMount(model);
    initMountsCollider();
    // Comes after the base has fired the init callback, so this size replaces any scale set there.
    if (isScaledInEdition(mountsId)) {
        model->transform()->setLocalScale({kScaledMountSize, kScaledMountSize, kScaledMountSize});
    }
}

void Mount::Hide() {
    if (engine::GameObject* model = _go.get()) model->setActive(false);
    // With id 0 this class reports RideState::None.
    mountsId = 0;
}
