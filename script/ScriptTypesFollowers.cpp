/*
 * Registers the follower, pet, NPC, scene-effect and equipment classes with the script type
 * registry, pairing each script-visible name with a C++ constant, member function or data member.
 * declareFollowers is the entry point; it hands one registry to two helpers, one for the living
 * types and SceneEffect, the other for the types based on OtherBase. No game object is created or
 * touched here. The compiler checks the member pointers but not the name strings, so a renamed C++
 * member keeps its old script name until its string is edited too.
 */
#include "entities/living/FaQiObject.h"
#include "entities/living/Follower.h"
#include "entities/living/Pet.h"
#include "entities/player/Morvath.h"
#include "entities/player/Mount.h"
#include "entities/player/OtherBase.h"
#include "entities/player/UserPlayer.h"
#include "entities/player/Weapon.h"
#include "entities/player/Wing.h"
#include "entities/world_objects/NpcPlayer.h"
#include "entities/world_objects/SceneEffect.h"
#include "script/ScriptTypes.h"

namespace ScriptTypes {
namespace {

void declareLiving(engine::TypeRegistry& r) {
    using F = Follower;
    // The F alias only shortens the member pointers. curWeapon and curWing stand beside separate
    // weapon and wing fields, while the mount is exposed through curMount alone.
    r.declare<Follower>("Follower")
        .base<AnimalPlayer>()
        .constant("kGender", F::kGender)
        .constant("kWeaponSystem", F::kWeaponSystem)
        .method("getFollowTarget", &F::getFollowTarget)
        .method("updateMount", &F::updateMount)
        .method("updateWeapon", &F::updateWeapon)
        .method("updateWing", &F::updateWing)
        .method("clearMount", &F::clearMount)
        .method("clearWeapon", &F::clearWeapon)
        .method("clearWing", &F::clearWing)
        .method("rideMount", &F::rideMount)
        .method("master", &F::master)
        .field("curMount", &F::curMount)
        .field("curWeapon", &F::curWeapon)
        .field("curWing", &F::curWing)
        .field("weapon", &F::weapon)
        .field("wing", &F::wing);
    using Q = FaQiObject;
    r.declare<FaQiObject>("FaQiObject")
        .base<Follower>()
        .constant("RANGE_SPEED", Q::RANGE_SPEED)
        .constant("RATE", Q::RATE)
        .method("moveToPoint", &Q::moveToPoint)
        .method("genNextTime", &Q::genNextTime)
        .field("_addAn", &Q::_addAn)
        .field("_curAn", &Q::_curAn)
        .field("_standStateTime", &Q::_standStateTime)
        .field("_rang", &Q::_rang)
        .field("_height", &Q::_height);
    // Pet and FaQiObject share the base Follower but not each other's entries. moveToPoint and
    // _standStateTime are therefore listed for both, each through its own class, because the
    // Follower entry has neither.
    r.declare<Pet>("Pet")
        .base<Follower>()
        .constant("BASE_SPEED", Pet::BASE_SPEED)
        .constant("TeleportingDis", Pet::TeleportingDis)
        .method("getSpeed", &Pet::getSpeed)
        .method("getRunDis", &Pet::getRunDis)
        .method("moveToPoint", &Pet::moveToPoint)
        .method("setStandState", &Pet::setStandState)
        .field("_attackEndTime", &Pet::_attackEndTime)
        .field("_standState", &Pet::_standState)
        .field("_standStateTime", &Pet::_standStateTime)
        .field("accSpeed", &Pet::accSpeed)
        .field("curSpeed", &Pet::curSpeed)
        .field("curState", &Pet::curState)
        .field("norSpeed", &Pet::norSpeed)
        .field("rang1", &Pet::rang1)
        .field("rang12", &Pet::rang12)
        .field("rang2", &Pet::rang2)
        .field("rang22", &Pet::rang22);
    r.declare<NpcPlayer>("NpcPlayer")
        .base<AnimalPlayer>()
        .method("SetTaskState", &NpcPlayer::SetTaskState);
    // Only the base is named, so the entry adds no member of its own to what ThingPlayer provides.
    r.declare<SceneEffect>("SceneEffect").base<ThingPlayer>();
}

void declareParts(engine::TypeRegistry& r) {
    using M = Mount;
    // getFilePath and getModelName are registered separately on Mount, Weapon, Wing and Morvath,
    // so a new part type that should offer them needs its own two lines here.
    r.declare<Mount>("Mount")
        .base<OtherBase>()
        .constant("kDefaultSeatId", M::kDefaultSeatId)
        .method("Hide", &M::Hide)
        .method("isScaledInEdition", &M::isScaledInEdition)
        .method("getFilePath", &M::getFilePath)
        .method("getModelName", &M::getModelName)
        .field("gender", &M::gender)
        .field("mountsId", &M::mountsId)
        .field("curMountsId", &M::curMountsId);
    r.declare<Weapon>("Weapon")
        .base<OtherBase>()
        .method("getFilePath", &Weapon::getFilePath)
        .method("getModelName", &Weapon::getModelName);
    r.declare<Wing>("Wing")
        .base<OtherBase>()
        .method("getFilePath", &Wing::getFilePath)
        .method("getModelName", &Wing::getModelName)
        .method("category", &Wing::category)
        .method("wingPoint", &Wing::wingPoint);
    r.declare<Morvath>("Morvath")
        .base<OtherBase>()
        .method("getFilePath", &Morvath::getFilePath)
        .method("getModelName", &Morvath::getModelName);
}

}  // namespace

// This is the function with external linkage; the two helpers sit in an unnamed namespace, so
// their names cannot clash with helpers in other translation units.
void declareFollowers(engine::TypeRegistry& registry) {
    declareLiving(registry);
    declareParts(registry);
}

}  // namespace ScriptTypes
