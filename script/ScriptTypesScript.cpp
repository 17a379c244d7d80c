/*
 * Registers UIInterface, the facade through which scripts drive the hero, query the scene, manage
 * world objects and control presentation, along with the SDKBase Lua callback type. declareScript
 * opens one class builder and lends it by reference to four helpers, each adding one theme of
 * members to the same script class. Most entries bind a member function directly. The two
 * scene-record queries pass through lambdas instead, which convert lists of pointers into lists of
 * values before scripts see them.
 */
#include "data/ExitSpwanVo.h"
#include "data/NpcSpwanVo.h"
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/motion/TweenHandle.h"
#include "entities/records/AnData.h"
#include "script/ScriptTypes.h"
#include "script/UIInterface.h"
#include "sdk/SDKBase.h"
#include "ui/UIAniImag.h"

namespace ScriptTypes {
namespace {

// Spawn records travel to scripts as copies: the tables own them.
template <typename T>
std::optional<std::vector<T>> copies(const std::optional<std::vector<const T*>>& records) {
    // An absent list stays absent and is not turned into an empty one, so a script can still tell
    // "no data" from "a list with nothing in it".
    if (!records) return std::nullopt;
    std::vector<T> out;
    out.reserve(records->size());
    // Null pointers are skipped and order is kept, so the result can be shorter than the input.
    // For instance, the pointers A, null, B give two records, with B moving from index 2 to index
    // 1; an index into the result must not be used on the source list. The reserved size is thus
    // an upper bound.
    for (const T* record : *records)
        if (record) out.push_back(*record);
    // A list holding only null pointers still comes back as a present, empty vector, not as
    // nullopt.
    return out;
}

// Takes the builder by reference, so the members join the class opened in declareScript instead of
// starting another declaration.
void declareSkillsAndMoves(engine::ClassBuilder<UIInterface>& c) {
    using U = UIInterface;
    // The five e-prefixed values are cast to a 32-bit integer, so scripts get plain numbers and no
    // enum type has to be registered for them. The two k-prefixed constants are passed as they
    // are.
    c.constant("kFirstSeatId", U::kFirstSeatId)
        .constant("kSwordSkillStep", U::kSwordSkillStep)
        .constant("eCanDive", static_cast<std::int32_t>(U::eCanDive))
        .constant("eNoHero", static_cast<std::int32_t>(U::eNoHero))
        .constant("eNotSwimming", static_cast<std::int32_t>(U::eNotSwimming))
        .constant("eBusy", static_cast<std::int32_t>(U::eBusy))
        .constant("eInBoat", static_cast<std::int32_t>(U::eInBoat))
        .method("OnActiveSkillClick", &U::OnActiveSkillClick)
        .method("OnBaseSkillClick", &U::OnBaseSkillClick)
        .method("OnJumpClick", &U::OnJumpClick)
        .method("OnSwordManSkillClick", &U::OnSwordManSkillClick)
        .method("SetFightTarget", &U::SetFightTarget)
        .method("UpdateRoleSkill", &U::UpdateRoleSkill)
        .method("SetRoleSkillCanHook", &U::SetRoleSkillCanHook)
        .method("ClearHeroNextSkill", &U::ClearHeroNextSkill)
        .method("StartHook", &U::StartHook)
        .method("StopHook", &U::StopHook)
        .method("StopWalk", &U::StopWalk)
        .method("StopMove", &U::StopMove)
        .method("ClearAction", &U::ClearAction)
        .method("ClearHeroAction", &U::ClearHeroAction)
        .method("PlayerMoveTo", &U::PlayerMoveTo)
        .method("SetPlayerSpeed", &U::SetPlayerSpeed)
        .method("RideMount", &U::RideMount)
        .method("RideSeat", &U::RideSeat)
        .method("OffSeat", &U::OffSeat);
}

void declareQueries(engine::ClassBuilder<UIInterface>& c) {
    using U = UIInterface;
    // GetSceneNpcData and GetSceneExitData are extensions: a lambda receives the facade as its
    // first parameter, calls the real method and passes the answer through copies. Binding the
    // methods directly would give scripts pointers to const records, whose lifetime belongs to the
    // tables. The other queries need no such conversion and are bound as member pointers.
    c.method("GetHp", &U::GetHp)
        .method("GetMaxHp", &U::GetMaxHp)
        .method("GetDuplicateId", &U::GetDuplicateId)
        .method("GetPkState", &U::GetPkState)
        .method("GetPlayerCharId", &U::GetPlayerCharId)
        .method("GetPlayerPos", &U::GetPlayerPos)
        .method("GetCharIdByRoleId", &U::GetCharIdByRoleId)
        .method("GetPosByRoleId", &U::GetPosByRoleId)
        .method("GetAWBossData", &U::GetAWBossData)
        .method("IsPlayerDie", &U::IsPlayerDie)
        .method("IsInArea", &U::IsInArea)
        .method("GetMonsterSpawnCount", &U::GetMonsterSpawnCount)
        .method("GetMonsterBornPos", &U::GetMonsterBornPos)
        .extension("GetSceneNpcData",
                   [](U& ui, std::int32_t sceneId) { return copies(ui.GetSceneNpcData(sceneId)); })
        .method("GetNpcPos", &U::GetNpcPos)
        .extension("GetSceneExitData",
                   [](U& ui, std::int32_t sceneId) { return copies(ui.GetSceneExitData(sceneId)); })
        .method("ReturnMap", &U::ReturnMap)
        .method("CheckwalkPoint", &U::CheckwalkPoint)
        .method("GetGoPoint", &U::GetGoPoint)
        .method("GetPlayerList", &U::GetPlayerList)
        .method("GetSXTarget", &U::GetSXTarget);
}

void declareWorldObjects(engine::ClassBuilder<UIInterface>& c) {
    using U = UIInterface;
    // SetThingParent is registered twice under one name, once for a string key and once for a
    // 64-bit integer key. In both forms the second argument is an optional string, so the parent
    // name may be absent. Each cast must mirror its C++ signature, including the const references.
    c.method("CreateSceneExitObj", &U::CreateSceneExitObj)
        .method("AddCharModel", &U::AddCharModel)
        .method("AddSwimmer", &U::AddSwimmer)
        .method("AddSwimBoat", &U::AddSwimBoat)
        .method("AddBossDeadObj", &U::AddBossDeadObj)
        .method("RemoveBoat", &U::RemoveBoat)
        .method("RemoveThing", &U::RemoveThing)
        .method("PlayEffect", &U::PlayEffect)
        .method("StopEffect", &U::StopEffect)
        .method("CanPlayDiving", &U::CanPlayDiving)
        .method("PlayDiving", &U::PlayDiving)
        .method("SetPlayerForceUpdate", &U::SetPlayerForceUpdate)
        .method("SetThingParent",
                overload<void(const std::string&, const std::optional<std::string>&)>(
                    &U::SetThingParent))
        .method("SetThingParent",
                overload<void(std::int64_t, const std::optional<std::string>&)>(&U::SetThingParent))
        .method("SetContenterActive", &U::SetContenterActive)
        .method("SetNpcState", &U::SetNpcState)
        .method("SetMyName", &U::SetMyName)
        .method("SetThingName", &U::SetThingName)
        .method("SetServerIdToPlayerInView", &U::SetServerIdToPlayerInView)
        .method("StartCollectCallBack", &U::StartCollectCallBack)
        .method("FinishCollectCallBack", &U::FinishCollectCallBack)
        .method("LeaveInCollectingCallBack", &U::LeaveInCollectingCallBack);
}

void declareSystemAndPresentation(engine::ClassBuilder<UIInterface>& c) {
    using U = UIInterface;
    // loadWithoutWifi is one C++ name for a const getter and a setter, joined here into a single
    // readable and writable property. playerPos and isNoTipShow are bound as fields, so using them
    // calls no facade method.
    c.method("CallHotFix", &U::CallHotFix)
        .method("SetGameLoaderState", &U::SetGameLoaderState)
        .method("SetRemoteLog", &U::SetRemoteLog)
        .property("loadWithoutWifi", overload<bool() const>(&U::loadWithoutWifi),
                  overload<void(bool)>(&U::loadWithoutWifi))
        .method("showLoadConfirm", &U::showLoadConfirm)
        .method("ShowConnectingView", &U::ShowConnectingView)
        .method("HideConnectingView", &U::HideConnectingView)
        .method("DOCameraPosition", &U::DOCameraPosition)
        .method("PlayerPopText", &U::PlayerPopText)
        .method("AnimalShowState", &U::AnimalShowState)
        .method("SetKillBattleTitle", &U::SetKillBattleTitle)
        .method("CloseKillBattleTitle", &U::CloseKillBattleTitle)
        .method("SetTemporaryTitle", &U::SetTemporaryTitle)
        .method("setAllHeadContainer", &U::setAllHeadContainer)
        .method("SetEmoj", &U::SetEmoj)
        .method("SetLockScreenAlpha", &U::SetLockScreenAlpha)
        .field("playerPos", &U::playerPos)
        .field("isNoTipShow", &U::isNoTipShow);
}

}  // namespace

// The sole entry point of this group; the helpers above have internal linkage and take effect only
// through the calls below.
void declareScript(engine::TypeRegistry& r) {
    r.defineCallback<SDKBase::LuaDelegate>("LuaDelegate", "SDKBase");
    // The builder is kept in a named variable because the class is filled in by several functions
    // and not by one chain.
    auto facade = r.declare<UIInterface>("UIInterface");
    // The lambda fetches the facade when it is called, so this line needs no UIInterface object to
    // exist yet. The lowercase name differs from GameConnection's Instance, and scripts must use
    // each as spelled.
    facade.property(
        "instance", +[] { return held(UIInterface::instance()); });
    // The four calls split one long member list by theme. A member added to any of the helpers
    // ends up on the same UIInterface script class.
    declareSkillsAndMoves(facade);
    declareQueries(facade);
    declareWorldObjects(facade);
    declareSystemAndPresentation(facade);
}

}  // namespace ScriptTypes
