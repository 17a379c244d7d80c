/*
 * Builds and hangs the parts a follower shows: the mount it rides, its weapon and its wing. Each
 * part's update method reads the record, removes the old part, creates a new one and starts its
 * load; the matching init callback later places the loaded model. Weapon and wing are hung on
 * bones of the body, while for the mount the body itself is set under the seat. The parts depend
 * on _avatar, so they are torn down before a new body is installed and built again after it.
 */
#include "entities/living/Follower.h"

#include <optional>
#include <string>

#include "combat/effects/QOR_EffectUitl.h"
#include "core/QOR_ContainerUtil.h"
#include "data/QOR_RoleConfigUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/player/PetMount.h"
#include "entities/player/UserPlayer.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "entities/records/AnKind.h"
#include "entities/records/IFollower.h"
#include "entities/records/PetData.h"
#include "entities/records/RoleSysData.h"
#include "entities/records/ThingData.h"

namespace {

constexpr std::int32_t kHideParticlesBit = 2;
// Ride ids from here on are flying swords, whose rider stands upright.
constexpr std::int32_t kFirstSwordRide = 10000;

// Gives null both for a missing part and for one whose model is not there, so callers need a
// single check.
engine::Transform* modelOf(const std::shared_ptr<OtherBase>& part) {
    engine::GameObject* model = part ? part->sceneObject() : nullptr;
    return model ? model->transform() : nullptr;
}

}  // namespace

Follower::~Follower() {
    Follower::dispose();
}

IFollower* Follower::follower() const {
    return dynamic_cast<IFollower*>(_data.get());
}

// Looked up by id on every call instead of being stored, so a master that has left the registry
// gives null here and no stale pointer is kept.
std::shared_ptr<UserPlayer> Follower::master() const {
    IFollower* record = follower();
    if (!record) return nullptr;
    return std::dynamic_pointer_cast<UserPlayer>(
        ThingUtil::instance().getThingById(record->master_id()));
}

std::shared_ptr<ThingPlayer> Follower::getFollowTarget() {
    return master();
}

// The base call must come between clearing and rebuilding: the update methods need the new _avatar
// and its animator control.
void Follower::loadBodyComplete(LoadRequest& request, const std::any& param) {
    // The parts hold the animator control that the new body replaces.
    clearParts();
    AnimalPlayer::loadBodyComplete(request, param);
    updateMount();
    updateWeapon();
    updateWing();
}

void Follower::updateMount() {
    const RideState ride = getRideState();
    if (ride != RideState::Mount && ride != RideState::Sword) return;
    initAvatarPos();
    clearMount();
    IFollower* record = follower();
    engine::GameObject* body = _avatar.get();
    QOR_AnimatorControl* control = animationControl();
    // The old mount is already cleared here, so a ride id of 0 leaves the follower without one.
    if (!body || !record || record->mountsData() == 0 || !root || !control) return;
    curMount = record->mountsData();
    petMount =
        std::make_shared<PetMount>(record->mountsData(), root->transform(), control,
                                   static_cast<S2CUpdateDescCmd>(record->mountType()), kGender);
    petMount->playerType = _data->kind;
    // Must be set before init, since a part whose model arrives without a callback tells nobody.
    // It captures a raw this, so the part has to be disposed before the follower goes away.
    petMount->initCallback = [this] { onMountInit(); };
    petMount->init();
}

void Follower::onMountInit() {
    if (engine::Transform* model = modelOf(petMount)) model->setLocalScale(_data->scale());
    rideMount();
    checkLoadBodyComplete();
}

// Gives the mount's model to the animator control, hangs the body on the seat and then applies the
// ride state, height and effects. The current action is issued again last, once the control knows
// the mount.
void Follower::rideMount() {
    engine::Transform* model = modelOf(petMount);
    QOR_AnimatorControl* control = animationControl();
    IFollower* record = follower();
    if (!model || !control || !record) return;
    control->SetMount(model->gameObject());
    engine::Transform* seat = QOR_ContainerUtil::findBoneTransform(model, kSeatBone);
    if (!seat) {
        // Models without the usual seat bone may name another one in the role config. If neither
        // is found, the body keeps its present parent.
        const auto point = QOR_RoleConfigUtil::getFeiPanPoint(record->mountsData());
        if (point) seat = QOR_ContainerUtil::findBoneTransform(model, *point);
    }
    if (engine::GameObject* body = _avatar.get(); body && seat) {
        body->transform()->setParent(seat, true);
    }
    // Ride id 9999 gives 1 and 10000 gives 2.
    upSide = record->mountsData() < kFirstSwordRide ? 1 : 2;
    record->state(2);
    setRideState(getRideState());
    setHeightPos(_jumpPos);
    updateEffectPos();
    forceUpdate(_curAction, true, _playTime, 0, false);
}

void Follower::updateWeapon() {
    engine::GameObject* body = _avatar.get();
    IFollower* record = follower();
    if (!body || !record) return;
    // Cleared before the shape is checked, so a record whose weapon_shape has become 0 takes the
    // weapon off.
    clearWeapon();
    if (record->weapon_shape() == 0 || !root) return;
    curWeapon = record->weapon_shape();
    weapon = std::make_shared<Weapon>(record->weaponData(), root->transform(), kGender);
    weapon->initCallback = [this] { onWeaponInit(); };
    weapon->init();
}

void Follower::onWeaponInit() {
    engine::Transform* model = modelOf(weapon);
    IFollower* record = follower();
    engine::GameObject* body = _avatar.get();
    if (!model || !record || !body) return;
    const std::shared_ptr<RoleSysData> hanger = record->weaponData();
    if (!hanger) return;
    const auto point = hanger->getMountPoint(kGender);
    engine::Transform* bone =
        point ? QOR_ContainerUtil::findBoneTransform(body->transform(), *point) : nullptr;
    // Without a matching bone the model stays under the parent it was loaded with, but still gets
    // the scale, position and rotation of its level.
    if (bone) model->setParent(bone, true);
    model->setLocalScale(QOR_RoleConfigUtil::getMountSca(kWeaponSystem, hanger->lvl));
    model->setLocalPosition(QOR_RoleConfigUtil::getMountPos(kWeaponSystem, hanger->lvl));
    model->setLocalEulerAngles(QOR_RoleConfigUtil::getMountRot(kWeaponSystem, hanger->lvl));
}

void Follower::updateWing() {
    // Wings come from PetData only; a follower with another kind of record returns here.
    auto* record = dynamic_cast<PetData*>(_data.get());
    if (!_avatar || !record || !record->hasWing() || !root) return;
    clearWing();
    curWing = record->wingData()->wingId();
    wing = std::make_shared<Wing>(record->wingData(), root->transform(), animationControl());
    wing->initCallback = [this] { onWingInit(); };
    wing->playerType = _data->kind;
    wing->init();
}

void Follower::onWingInit() {
    engine::Transform* model = modelOf(wing);
    engine::GameObject* body = _avatar.get();
    if (model && body) {
        const auto point = wing->wingPoint();
        engine::Transform* bone =
            point ? QOR_ContainerUtil::findBoneTransform(body->transform(), *point) : nullptr;
        if (bone) model->setParent(bone, true);
        // The wing sits exactly on its bone, whereas the weapon takes its offsets from a level
        // table.
        model->setLocalScale({1, 1, 1});
        model->setLocalPosition({0, 0, 0});
        model->setLocalEulerAngles({0, 0, 0});
    }
    // Reached even when the model or the body is missing, so the completion check does not wait
    // for a wing that cannot be hung.
    checkLoadBodyComplete();
}

void Follower::clearMount() {
    // The control lets go of the mount before the model it drives is destroyed.
    if (QOR_AnimatorControl* control = animationControl()) control->removeMount();
    if (petMount) petMount->dispose();
    petMount = nullptr;
}

void Follower::clearWeapon() {
    // An explicit dispose is needed: OtherBase's destructor is defaulted, so dropping the pointer
    // alone would not destroy the model or return its resource.
    if (weapon) weapon->dispose();
    weapon = nullptr;
}

void Follower::clearWing() {
    if (wing) wing->dispose();
    wing = nullptr;
}

void Follower::clearParts() {
    clearMount();
    clearWeapon();
    clearWing();
}

void Follower::doSetAlpha(bool isAlpha) {
    Thing::doSetAlpha(isAlpha);
    const std::shared_ptr<UserPlayer> owner = master();
    if (!owner) return;
    // All four channels are halved, so a faded part is darker as well as half transparent.
    const float channel = isAlpha ? 0.5f : 1.0f;
    const engine::Color color(channel, channel, channel, channel);
    const auto& masterData = owner->data();
    // Fading hides the particles whoever the master is; otherwise the player's setting decides,
    // and only for a master of kind PLAYER.
    const bool hide = isAlpha || (masterData && masterData->kind == AnKind::PLAYER &&
                                  PlayerData::getInstance().getSettingState(kHideParticlesBit));
    for (const std::shared_ptr<OtherBase>& part :
         {std::shared_ptr<OtherBase>(petMount), std::shared_ptr<OtherBase>(wing),
          std::shared_ptr<OtherBase>(weapon)}) {
        if (engine::Transform* model = modelOf(part)) QOR_EffectUitl::setColor(model, color, hide);
    }
}

void Follower::doWhileHideShield() {
    AnimalPlayer::doWhileHideShield();
    clearParts();
}

void Follower::dispose() {
    // Lets the destructor call this again after an explicit dispose.
    if (disposed()) return;
    AnimalPlayer::dispose();
    clearParts();
}
