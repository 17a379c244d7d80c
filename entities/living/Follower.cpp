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
#include "entities/player/UserPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/IFollower.h"
#include "entities/records/PetData.h"
#include "entities/records/RoleSysData.h"
#include "entities/records/ThingData.h"

namespace {

constexpr std::int32_t kHideParticlesBit = 2;
// Ride ids from here on are flying swords, whose rider stands upright.
constexpr std::int32_t kFirstSwordRide = 10000;

}  // namespace

Follower::~Follower() {
    Follower::dispose();
}

IFollower* Follower::follower() const {
    return dynamic_cast<IFollower*>(_data.get());
}

std::shared_ptr<UserPlayer> Follower::master() const {
    IFollower* record = follower();
    if (!record) return nullptr;
    return std::dynamic_pointer_cast<UserPlayer>(
        ThingUtil::instance().getThingById(record->master_id()));
}

std::shared_ptr<ThingPlayer> Follower::getFollowTarget() {
    return master();
}

void Follower::loadBodyComplete(LoadRequest& request, const std::any& param) {
    // The parts hold the animator control that the new body replaces.
    clearParts();
    AnimalPlayer::loadBodyComplete(request, param);
    updateMount();
    updateWeapon();
    updateWing();
}

void Follower::updateMount() {}

void Follower::updateWeapon() {}

void Follower::updateWing() {}

void Follower::clearMount() {}

void Follower::clearParts() {}

void Follower::doSetAlpha(bool isAlpha) {
    Thing::doSetAlpha(isAlpha);
    const std::shared_ptr<UserPlayer> owner = master();
    if (!owner) return;
    const float channel = isAlpha ? 0.5f : 1.0f;
    const engine::Color color(channel, channel, channel, channel);
    const auto& masterData = owner->data();
    const bool hide = isAlpha || (masterData && masterData->kind == AnKind::PLAYER &&
                                  PlayerData::getInstance().getSettingState(kHideParticlesBit));
    (void)color;
    (void)hide;
}

void Follower::doWhileHideShield() {
    AnimalPlayer::doWhileHideShield();
    clearParts();
}

void Follower::dispose() {
    if (disposed()) return;
    AnimalPlayer::dispose();
    clearParts();
}
