/*
 * Answers the model name and bundle path of a follower's ride, both empty unless its type is
 * FeiPan.
 */
#include "entities/player/PetMount.h"

#include "data/QOR_RoleConfigUtil.h"
#include "resources/UrlManager.h"

PetMount::PetMount(std::int32_t mountId, engine::Transform* owner, QOR_AnimatorControl* ac,
                   S2CUpdateDescCmd type, std::int32_t gender)
    : Mount(mountId, owner, ac, gender), mountType(type) {}

std::string PetMount::getModelName() const {
    if (mountType != S2CUpdateDescCmd::FeiPan) return {};
    // An id without a configured model gives the same empty name as the other types.
    return QOR_RoleConfigUtil::getFeiPanModelName(mountsId, gender).value_or("");
}

std::string PetMount::getFilePath() const {
    if (mountType != S2CUpdateDescCmd::FeiPan) return {};
    return UrlManager::ModelPath(getModelName(), "roles/herofly");
}
