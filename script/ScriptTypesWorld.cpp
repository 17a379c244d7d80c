/*
 * Registers the map, audio, travel, auto-hook, camera and scene-effect classes with an
 * engine::TypeRegistry, so that scripts can use the game world by name. declareWorld passes one
 * registry through three helpers in turn. The classes named here are declared without a base,
 * unlike widgets that derive from engine::Component. Singletons expose their shared object through
 * a property, and overloaded C++ functions are narrowed to one signature before they are bound.
 */
#include "combat/HookControl.h"
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/scene/RefTraits.h"
#include "engine/scene/Transform.h"
#include "script/ScriptTypes.h"
#include "world/AudioManager.h"
#include "world/CameraControl.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/ScenesEffectItem.h"
#include "world/ScenesEffectManager.h"
#include "world/WorldMapUtil.h"

namespace ScriptTypes {
namespace {

// mapData is registered next to the query methods, so scripts can reach the loaded map object
// itself. The C++ side treats an empty mapData as no map loaded, and the same state is visible
// through this field.
void declareMapUtil(engine::TypeRegistry& r) {
    using M = MapUtil;
    r.declare<MapUtil>("MapUtil")
        .field("mapData", &M::mapData)
        .method("getCellPoint", &M::getCellPoint)
        .method("getPixelPoint", &M::getPixelPoint)
        .method("getCenterPixelPoint", &M::getCenterPixelPoint)
        .method("getPointValue", &M::getPointValue)
        .method("canWalk", &M::canWalk)
        .method("getAreaType", &M::getAreaType)
        .method("CanWalkThePath", &M::CanWalkThePath)
        .method("getNearest", &M::getNearest)
        .method("getJumpPoint", &M::getJumpPoint)
        .method("getNearestPixPoint", &M::getNearestPixPoint)
        .method("findNearCanWalkPoint", &M::findNearCanWalkPoint)
        .method("getCopyType", &M::getCopyType)
        .method("getLoadingStates", &M::getLoadingStates)
        .method("getNeverFlyShoe", &M::getNeverFlyShoe)
        .method("getNeverSameJump", &M::getNeverSameJump)
        .method("getNoRevive", &M::getNoRevive)
        .method("findMonsterBornPoint", &M::findMonsterBornPoint)
        .method("heroScene", &M::heroScene)
        .method("heroPosition", &M::heroPosition);
    // The type gets a name but no members, so a script can hold or pass on the object in MapUtil's
    // mapData without finding any registered fields on it.
    r.declare<MapData>("MapData");
}

// Both play overloads go in under one name, one taking a single string and the other two strings.
void declareAudio(engine::TypeRegistry& r) {
    using A = AudioManager;
    // The address of an overloaded function is ambiguous by itself, so overload<...> spells out
    // the signature that is wanted. A further C++ overload of play stays out of the registry until
    // it gets its own line.
    r.declare<AudioManager>("AudioManager")
        .method("play", overload<void(const std::string&)>(&A::play))
        .method("play", overload<void(const std::string&, const std::string&)>(&A::play))
        .method("playForReset", &A::playForReset)
        .method("stop", &A::stop)
        .method("isPlaying", &A::isPlaying)
        .method("isOwnerPlaying", &A::isOwnerPlaying)
        .method("allMusicDownTo", &A::allMusicDownTo)
        .method("muteAllMusic", &A::muteAllMusic)
        .method("playAllMusic", &A::playAllMusic)
        .method("muteAllMusicByFadeIn", &A::muteAllMusicByFadeIn)
        .method("muteAllMusicByFadeOut", &A::muteAllMusicByFadeOut)
        .method("resetMosicVolumn", &A::resetMosicVolumn)
        .method("msgHandler", &A::msgHandler)
        .method("msgOver", &A::msgOver)
        .method("init", &A::init)
        .method("dispose", &A::dispose)
        .method("removeAllSound", &A::removeAllSound)
        .method("playSceneSound", &A::playSceneSound)
        .field("isPlayingVioce", &A::isPlayingVioce);
}

// Two ways of exposing a singleton appear below: a small lambda that wraps the object with held,
// and a direct pointer to the accessor.
void declareTravel(engine::TypeRegistry& r) {
    using W = WorldMapUtil;
    // mainCityId is passed as a value through constant, while MAPINSTANCE and sceneList are bound
    // by address as fields.
    r.declare<WorldMapUtil>("WorldMapUtil")
        .constant("mainCityId", W::mainCityId)
        .field("MAPINSTANCE", &W::MAPINSTANCE)
        .field("sceneList", &W::sceneList)
        .method("findMapPath", &W::findMapPath)
        .method("moveToForLua", &W::moveToForLua)
        .method("checkFlyDis", &W::checkFlyDis)
        .method("flyTo", &W::flyTo);
    using H = HookControl;
    // HookControl::Instance returns a reference, so the lambda wraps it with held before handing
    // it to the registry. The unary plus turns the captureless lambda into a plain function
    // pointer; a lambda with captures would not compile here.
    r.declare<HookControl>("HookControl")
        .property(
            "Instance", +[] { return held(H::Instance()); })
        .method("setWalkTarget", &H::setWalkTarget)
        .method("stopWalk", &H::stopWalk)
        .method("setMonsterTarget", &H::setMonsterTarget)
        .method("Start", &H::Start)
        .method("Stop", &H::Stop)
        .method("CheckRevivedHook", &H::CheckRevivedHook)
        .method("resetControlTime", &H::resetControlTime)
        .method("OnMoveToNPC", &H::OnMoveToNPC)
        .method("OnMoveToMonster", &H::OnMoveToMonster)
        .method("SetDupHookPos", &H::SetDupHookPos)
        .method("setCurTarget", &H::setCurTarget)
        .method("SetHookCurTarget", &H::SetHookCurTarget)
        .method("initSkillListOrder", &H::initSkillListOrder)
        .field("monsterTarget", &H::monsterTarget)
        .field("taskType", &H::taskType)
        .field("dupHookX", &H::dupHookX)
        .field("dupHookY", &H::dupHookY)
        .field("skillCdOrder", &H::skillCdOrder)
        .field("walkerNpcId", &H::walkerNpcId)
        .field("m_IsHookingBeforeDead", &H::m_IsHookingBeforeDead)
        .field("gCurClientCount", &H::gCurClientCount);
    using C = CameraControl;
    // Instance is bound directly, with no held wrapper, because it returns a pointer. That pointer
    // can be null when no camera controller exists.
    r.declare<CameraControl>("CameraControl")
        .property("Instance", &C::Instance)
        .method("lookAt", &C::lookAt)
        .field("camPos", &C::camPos)
        .field("targetPos", &C::targetPos)
        .field("followTarget", &C::followTarget)
        .field("smoothTime", &C::smoothTime)
        .field("velocity", &C::velocity);
    using E = ScenesEffectManager;
    // This accessor is registered as lower-case instance, unlike Instance on HookControl and
    // CameraControl. Only the one-string form of Play is bound.
    r.declare<ScenesEffectManager>("ScenesEffectManager")
        .property(
            "instance", +[] { return held(E::instance()); })
        .method("Play", overload<void(const std::string&)>(&E::Play))
        .method("IsGroupSingle", &E::IsGroupSingle)
        .method("StopPlayByGroup", &E::StopPlayByGroup)
        .method("Clear", &E::Clear);
}

}  // namespace

// Each helper adds its own set of types to the same registry, so a new world type belongs in one
// of them or in a further helper called here.
void declareWorld(engine::TypeRegistry& registry) {
    declareMapUtil(registry);
    declareAudio(registry);
    declareTravel(registry);
}

}  // namespace ScriptTypes
