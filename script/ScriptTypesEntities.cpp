/*
 * Describes the game's entities to the type registry: their data records, the class chain from
 * Thing down to RolePlayer, and the managers that look entities up or hold player settings.
 * declareEntities runs three local functions on the same registry, records first. Within a chain
 * each class follows its base and lists its own additions, so a script object gains members level
 * by level. Values behind accessors are registered as properties and bare members as fields, and
 * the two singletons go through held.
 */
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/scene/RefTraits.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/AnimatorAutoSwitch.h"
#include "entities/core/Thing.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/player/OtherBase.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnData.h"
#include "entities/records/MonsterData.h"
#include "entities/records/SwordsManData.h"
#include "entities/records/ThingData.h"
#include "entities/records/UsData.h"
#include "script/ScriptTypes.h"

namespace ScriptTypes {
namespace {

// A property goes through functions, so reading or writing it can run code in ThingData; a field
// such as px or roleId is the bare member, and a write to it triggers nothing. Moving a name from
// one kind to the other keeps the script's spelling but changes what a write does.
void declareRecords(engine::TypeRegistry& r) {
    using D = ThingData;
    using Text = ThingData::Text;
    // Getter and setter share a C++ name, so each side is selected by its exact signature. That is
    // why partner_name is spelled with std::string where nickname uses Text: the wrong one would
    // match no function and fail to compile. Properties given a single accessor, such as isDead,
    // titleTxt and CharId, have no setter. CharId is the text form of the id that
    // ScriptRoleId::fromCharId reads back.
    r.declare<ThingData>("ThingData")
        .property("camp_id", overload<std::int32_t()>(&D::camp_id),
                  overload<void(std::int32_t)>(&D::camp_id))
        .property("category", overload<Text()>(&D::category), overload<void(Text)>(&D::category))
        .property("cid", overload<Text()>(&D::cid), overload<void(Text)>(&D::cid))
        .property("deadSound", &D::deadSound)
        .property("effect", overload<Text()>(&D::effect), overload<void(Text)>(&D::effect))
        .property("headSrc", &D::headSrc)
        .property("isCollect", &D::isCollect)
        .property("isDead", &D::isDead)
        .property("material", &D::material)
        .property("modelSrc", overload<Text()>(&D::modelSrc), overload<void(Text)>(&D::modelSrc))
        .property("monster_type", &D::monster_type)
        .property("isboss", &D::isboss)
        .property("nameColor", &D::nameColor)
        .property("nickname", overload<Text()>(&D::nickname), overload<void(Text)>(&D::nickname))
        .property("partner_id", overload<std::int64_t()>(&D::partner_id),
                  overload<void(std::int64_t)>(&D::partner_id))
        .property("partner_name", overload<std::string()>(&D::partner_name),
                  overload<void(std::string)>(&D::partner_name))
        .property("scale", overload<engine::Vector3()>(&D::scale),
                  overload<void(engine::Vector3)>(&D::scale))
        .property("srcCid", overload<Text()>(&D::srcCid), overload<void(Text)>(&D::srcCid))
        .property("state", overload<std::int32_t()>(&D::state),
                  overload<void(std::int32_t)>(&D::state))
        .property("titleTxt", &D::titleTxt)
        .property("volume", overload<float()>(&D::volume), overload<void(float)>(&D::volume))
        .property("wedding_type", overload<std::int32_t()>(&D::wedding_type),
                  overload<void(std::int32_t)>(&D::wedding_type))
        .property("lvl", overload<std::int32_t()>(&D::lvl), overload<void(std::int32_t)>(&D::lvl))
        .property("CharId", &D::CharId)
        .field("dir", &D::dir)
        .field("fight_state", &D::fight_state)
        .field("gender", &D::gender)
        .field("isModel", &D::isModel)
        .field("kind", &D::kind)
        .field("map_force_state", &D::map_force_state)
        .field("map_jump_state", &D::map_jump_state)
        .field("map_swim_state", &D::map_swim_state)
        .field("px", &D::px)
        .field("py", &D::py)
        .field("pz", &D::pz)
        .field("roleId", &D::roleId)
        .field("rotation", &D::rotation)
        .field("safeArea", &D::safeArea)
        .field("scene_id", &D::scene_id)
        .field("showShadow", &D::showShadow);
    // This and the next two add no members of their own. They give the record types a name and a
    // base, so that MonsterData and SwordsManData reach the members of ThingData by way of AnData.
    r.declare<AnData>("AnData").base<ThingData>();
    r.declare<MonsterData>("MonsterData").base<AnData>();
    r.declare<SwordsManData>("SwordsManData").base<AnData>();
}

// Declares the chain Thing, ThingPlayer, AnimalPlayer, UserPlayer, RolePlayer from the base down.
// A member registered at one level is meant for the levels below it too, so a new one belongs at
// the highest class that has it.
void declareThing(engine::TypeRegistry& r) {
    using T = Thing;
    // This is the callback's type, scoped to Thing. The field loadBodyCompleteCallBack below,
    // which starts with a small letter, is the slot that a script fills.
    r.defineCallback<T::LoadBodyCompleteCallBack>("LoadBodyCompleteCallBack", "Thing");
    // The getters of data and direction are const members, and const is part of the signature:
    // without it, overload would find no match. The setter of data takes its shared pointer by
    // value, so the call holds its own reference to the record. thingId, gRoot, avatar,
    // currentPoint, isAlpha and disposed have one accessor and cannot be assigned through a
    // setter, whereas bodyPath, loadState, root and the other fields are open to direct writes.
    r.declare<Thing>("Thing")
        .constant("kOwnerTag", T::kOwnerTag)
        .method("checkIsShield", &T::checkIsShield)
        .method("checkLoadBodyComplete", &T::checkLoadBodyComplete)
        .method("clearRes", &T::clearRes)
        .method("dispose", &T::dispose)
        .method("setDir", &T::setDir)
        .method("faceDir", &T::faceDir)
        .method("loadBody", &T::loadBody)
        .method("setHeightPos", &T::setHeightPos)
        .method("setPosPoint", &T::setPosPoint)
        .property("data", overload<const std::shared_ptr<ThingData>&() const>(&T::data),
                  overload<void(std::shared_ptr<ThingData>)>(&T::data))
        .property("direction", overload<std::int32_t() const>(&T::direction),
                  overload<void(std::int32_t)>(&T::direction))
        .method("play", &T::play)
        .method("stop", &T::stop)
        .method("setAlpha", &T::setAlpha)
        .method("hideShield", &T::hideShield)
        .method("clerp", &T::clerp)
        .property("thingId", &T::thingId)
        .property("gRoot", &T::gRoot)
        .property("avatar", &T::avatar)
        .property("currentPoint", &T::currentPoint)
        .property("isAlpha", &T::isAlpha)
        .property("disposed", &T::disposed)
        .field("bodyPath", &T::bodyPath)
        .field("bodySrc", &T::bodySrc)
        .field("loadBodyCompleteCallBack", &T::loadBodyCompleteCallBack)
        .field("loadState", &T::loadState)
        .field("realDir", &T::realDir)
        .field("root", &T::root)
        .field("upSide", &T::upSide);
    using P = ThingPlayer;
    // selected is picked without const, unlike direction in Thing, because the signature has to
    // repeat the C++ declaration exactly. curAction and IsInBoat have no setter, while
    // islittlemonster is a plain field.
    r.declare<ThingPlayer>("ThingPlayer")
        .base<Thing>()
        .method("actionEnd", &P::actionEnd)
        .method("forceUpdate", &P::forceUpdate)
        .method("setHpBarState", &P::setHpBarState)
        .property("curAction", &P::curAction)
        .property("IsInBoat", &P::IsInBoat)
        .property("selected", overload<bool()>(&P::selected), overload<void(bool)>(&P::selected))
        .method("setHeadContainer", &P::setHeadContainer)
        .method("updateLife", &P::updateLife)
        .method("sethp", &P::sethp)
        .method("refreshName", &P::refreshName)
        .method("PopText", &P::PopText)
        .method("SetBossHateImg", &P::SetBossHateImg)
        .method("SetNamePosition", &P::SetNamePosition)
        .method("DownBoat", &P::DownBoat)
        .method("disappear", &P::disappear)
        .field("islittlemonster", &P::islittlemonster);
    using A = AnimalPlayer;
    // anData has one accessor and no setter; the record property that can be assigned is data,
    // inherited from Thing.
    r.declare<AnimalPlayer>("AnimalPlayer")
        .base<ThingPlayer>()
        .property("anData", &A::anData)
        .method("walking", &A::walking)
        .method("stopMove", &A::stopMove)
        .method("resetCamp", &A::resetCamp)
        .method("addHangerEffect", &A::addHangerEffect)
        .method("removeEffect", &A::removeEffect)
        .method("updateEffectPos", &A::updateEffectPos)
        .method("clearEffectList", &A::clearEffectList)
        .method("showHideEffect", &A::showHideEffect);
    using U = UserPlayer;
    // usData follows the same pattern as anData one level up: a single accessor beside the
    // inherited data property. The remaining entries are methods, so scripts call them and do not
    // assign to them.
    r.declare<UserPlayer>("UserPlayer")
        .base<AnimalPlayer>()
        .property("usData", &U::usData)
        .method("UpdateState", &U::UpdateState)
        .method("UpdateGoodEvilNum", &U::UpdateGoodEvilNum)
        .method("setTitle", &U::setTitle)
        .method("setGuildName", &U::setGuildName)
        .method("setSpouseName", &U::setSpouseName)
        .method("setXianWuStageIcon", &U::setXianWuStageIcon);
    using R = RolePlayer;
    // stopMove is registered here as well as on AnimalPlayer, and &R::stopMove is looked up from
    // RolePlayer, so a version declared there is the one bound. Only the setState form with two
    // integers and a bool is exposed. roleId, scene_id, px and py are members of RolePlayer
    // itself, not the ThingData fields of the same names, so writing one does not by itself change
    // the other.
    r.declare<RolePlayer>("RolePlayer")
        .base<UserPlayer>()
        .property("hero", &R::hero)
        .method("ResetTimerToSit", &R::ResetTimerToSit)
        .method("RemoveSitTimer", &R::RemoveSitTimer)
        .method("stopMove", &R::stopMove)
        .property("roleCanMove", &R::roleCanMove)
        .method("cancelJumpAndRushActions", &R::cancelJumpAndRushActions)
        .method("OnChangeMap", &R::OnChangeMap)
        .method("setState", overload<void(std::int32_t, std::int32_t, bool)>(&R::setState))
        .method("showHideWing", &R::showHideWing)
        .method("joyRun", &R::joyRun)
        .field("roleId", &R::roleId)
        .field("scene_id", &R::scene_id)
        .field("px", &R::px)
        .field("py", &R::py)
        .field("jumpingToMap", &R::jumpingToMap)
        .field("wingShown", &R::wingShown);
}

// Registers the two singletons and then two classes that are exposed for their callback slots
// alone.
void declareRegistry(engine::TypeRegistry& r) {
    using U = ThingUtil;
    // The property is spelled "instance" here but "Instance" on PlayerData, and Lua names are
    // case-sensitive. held gives the singleton a shared pointer that never deletes it.
    // getThingById is registered twice, for a 64-bit number and for text, and both forms are const
    // and return the same Entity type.
    r.declare<ThingUtil>("ThingUtil")
        .property(
            "instance", +[] { return held(U::instance()); })
        .method("getThingById", overload<U::Entity(std::int64_t) const>(&U::getThingById))
        .method("getThingById", overload<U::Entity(std::string_view) const>(&U::getThingById))
        .method("removeThing", &U::removeThing)
        .method("delayRemoveThing", &U::delayRemoveThing)
        .method("removeAll", &U::removeAll)
        .method("getBodilySize", &U::getBodilySize)
        .method("getBodilyCenter", &U::getBodilyCenter)
        .method("hideParticls", &U::hideParticls)
        .method("updateShieldState", &U::updateShieldState)
        .method("resetAllName", &U::resetAllName)
        .method("resetAction", &U::resetAction)
        .method("SetBossHateId", &U::SetBossHateId)
        .method("GetHateIDByBossId", &U::GetHateIDByBossId)
        .method("GetBossHateListByRoldId", &U::GetBossHateListByRoldId)
        .method("CloseAllBossHateIcom", &U::CloseAllBossHateIcom)
        .method("AddNotCollectObj", &U::AddNotCollectObj)
        .method("SetCannotCollectObjInHook", &U::SetCannotCollectObjInHook);
    using D = PlayerData;
    // Getters and setters are registered as separate methods, not as a property: a script calls
    // musicVolume() to read and setMusicVolume(...) to write. Turning a pair into a property would
    // break scripts that call them. baseSkill and getSitLv have no setter in this list.
    r.declare<PlayerData>("PlayerData")
        .property(
            "Instance", +[] { return held(D::getInstance()); })
        .method("readSettingData", &D::readSettingData)
        .method("saveSettingData", &D::saveSettingData)
        .method("getSettingState", &D::getSettingState)
        .method("setSettingState", &D::setSettingState)
        .method("musicVolume", &D::musicVolume)
        .method("setMusicVolume", &D::setMusicVolume)
        .method("effectVolume", &D::effectVolume)
        .method("setEffectVolume", &D::setEffectVolume)
        .method("limitPlayer", &D::limitPlayer)
        .method("setLimitPlayer", &D::setLimitPlayer)
        .method("selectedId", &D::selectedId)
        .method("setSelectedId", &D::setSelectedId)
        .method("lastSelectedId", &D::lastSelectedId)
        .method("setLastSelectedId", &D::setLastSelectedId)
        .method("baseSkill", &D::baseSkill)
        .method("getSitLv", &D::getSitLv)
        .method("getNoMoreValue", &D::getNoMoreValue)
        .method("setNoMoreValue", &D::setNoMoreValue)
        .method("clearData", &D::clearData);
    // The scope argument places the type under its class, so the short name OnSwitchCallBack need
    // not be unique among all callbacks.
    r.defineCallback<AnimatorAutoSwitch::OnSwitchCallBack>("OnSwitchCallBack",
                                                           "AnimatorAutoSwitch");
    // Exposes a single field, the slot for the script's function; nothing else of the class is
    // reachable through this declaration.
    r.declare<AnimatorAutoSwitch>("AnimatorAutoSwitch")
        .field("onSwitchStateCallBack", &AnimatorAutoSwitch::onSwitchStateCallBack);
    // Same arrangement as for AnimatorAutoSwitch: the callback type is defined under the class
    // name, then the class is declared with the one field for it.
    r.defineCallback<OtherBase::InitCallback>("InitCallback", "OtherBase");
    r.declare<OtherBase>("OtherBase").field("initCallback", &OtherBase::initCallback);
}

}  // namespace

// The order puts the records ahead of the entities whose data, anData and usData properties hand
// them out. The helpers are local to this file, so a further group of entity classes needs its
// call added here.
void declareEntities(engine::TypeRegistry& registry) {
    declareRecords(registry);
    declareThing(registry);
    declareRegistry(registry);
}

}  // namespace ScriptTypes
