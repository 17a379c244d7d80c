#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/lua/LuaFunction.h"
#include "engine/motion/TweenHandle.h"
#include "engine/reflect/Value.h"

class AnData;
class ThingData;
class UIAniImag;
struct ExitSpwanVo;
struct NpcSpwanVo;

// The facade through which the script panels drive the hero, the world, the entities, combat
// and the screen. Role ids come as CharId text (16 hexadecimal digits), decimal text or
// numbers, fixed per operation; a text that is not a number in its form throws
// std::invalid_argument before anything changes, which the binder hands to the calling script.
// Main thread only.
class UIInterface {
  public:
    static constexpr std::int32_t kFirstSeatId = 4000;
    static constexpr std::int32_t kSwordSkillStep = 99;
    static constexpr float kSwordTargetDistance = 10;
    static constexpr float kManualHookDelay = 0.7f;
    // Route points are at least this far apart.
    static constexpr float kRouteStep = 4;

    // Answers of CanPlayDiving.
    enum DivingCode : std::int32_t {
        eCanDive = 0,
        eNoHero = 1,
        eNotSwimming = 2,
        eBusy = 3,
        eInBoat = 4,
    };

    static UIInterface& instance();

    // Hero skills and the automatic battle.
    void OnActiveSkillClick(std::int32_t skillId);
    void OnBaseSkillClick();
    void OnJumpClick();
    void OnSwordManSkillClick();
    void SetFightTarget(const std::string& charId);
    void UpdateRoleSkill(std::int32_t skillid, std::int32_t lv, std::int32_t pos);
    void SetRoleSkillCanHook(std::int32_t skillid, bool can);
    void ClearHeroNextSkill();
    // Fires "ON_WORLD_REMOVE" even when the battle did not start.
    void StartHook();
    void StopHook();
    void StopWalk(bool clearData);
    void StopMove(bool isOnChangeScene);
    void ClearAction();
    void ClearHeroAction();
    // A straight walk of a creature, no path search.
    void PlayerMoveTo(std::int32_t roleId, float x, float y);
    void SetPlayerSpeed(std::int32_t roleId, float speed);
    // Each answers whether the request was made.
    bool RideMount();
    bool RideSeat();
    void OffSeat();

    // Queries.
    std::int32_t GetHp();
    std::int32_t GetMaxHp();
    std::int32_t GetDuplicateId();
    std::int32_t GetPkState();
    std::string GetPlayerCharId();
    engine::Vector2 GetPlayerPos();
    std::string GetCharIdByRoleId(const std::string& roleId);
    engine::Vector2 GetPosByRoleId(const std::string& roleId);
    std::shared_ptr<AnData> GetAWBossData(const std::string& charId);
    bool IsPlayerDie(std::int64_t roleId);
    bool IsInArea(engine::Vector2 myPos, engine::Vector2 targetPos, float distance);
    std::int32_t GetMonsterSpawnCount(std::int32_t sceneId, std::int32_t protoId);
    engine::Vector2 GetMonsterBornPos(std::int32_t sceneId, std::int32_t protoId);
    // The shared index records in table order; none for a scene without any.
    std::optional<std::vector<const NpcSpwanVo*>> GetSceneNpcData(std::int32_t sceneId);
    engine::Vector2 GetNpcPos(std::int32_t sceneId, std::int32_t npcId);
    std::optional<std::vector<const ExitSpwanVo*>> GetSceneExitData(std::int32_t sceneId);
    // The map operations answer zero or none, with an error line, while no map is loaded.
    engine::Vector2 ReturnMap();
    engine::Vector2 CheckwalkPoint(engine::Vector2 point);
    std::optional<std::vector<engine::Vector2>> GetGoPoint(std::int32_t mapid,
                                                           engine::Vector2 start,
                                                           engine::Vector2 end);
    // The other players that the hero's PK mode lets it attack.
    std::vector<std::shared_ptr<ThingData>> GetPlayerList();
    // checkFunc answers true to reject a candidate's CharId; one of the others, at random.
    std::string GetSXTarget(const engine::LuaFunction& checkFunc);

    // Client-side world objects.
    void CreateSceneExitObj(const engine::Value::Array& list);
    std::int32_t AddCharModel(const std::string& cid, const std::string& nickName,
                              std::int32_t sceneId, std::int32_t px, std::int32_t py,
                              std::int32_t dir, float spd);
    std::int32_t AddSwimmer(const std::string& cid, const std::string& nickName,
                            std::int32_t sceneId, float x, float y);
    std::int32_t AddSwimBoat(const std::string& selfGlobalId, const std::string& otherGlobalId,
                             const std::string& cid, std::int32_t sceneId);
    std::int32_t AddBossDeadObj(std::int64_t roleid, const std::string& cid, std::int32_t time,
                                std::int32_t x, std::int32_t y);
    void RemoveBoat(std::int32_t roleId);
    void RemoveThing(const std::string& roleId);
    void PlayEffect(const std::string& eid, float posX, float posY);
    void StopEffect(const std::string& eid);
    std::int32_t CanPlayDiving();
    void PlayDiving(const std::string& globalId, std::int32_t type);

    // Entity edits.
    void SetPlayerForceUpdate(std::int32_t roleId, std::int32_t action, bool isForce,
                              std::int32_t playTime, std::int32_t endAction, bool resetAct);
    // No name takes the entity out of any parent.
    void SetThingParent(const std::string& strRoleId, const std::optional<std::string>& parentName);
    void SetThingParent(std::int64_t roleId, const std::optional<std::string>& parentName);
    void SetContenterActive(const std::string& name, bool bActive);
    void SetNpcState(std::int32_t npcId, std::int32_t state);
    void SetMyName(const std::string& name);
    void SetThingName(const std::string& roldId, const std::string& name);
    void SetServerIdToPlayerInView(const std::string& charId, std::int32_t nServerId);
    void StartCollectCallBack(std::int32_t nRet, const std::string& charId);
    void FinishCollectCallBack(std::int32_t nRet, const std::string& charId);
    void LeaveInCollectingCallBack(const std::string& charId);

    // System calls.
    std::optional<std::string> CallHotFix(const std::string& classname,
                                          const std::string& functionname,
                                          const std::string& param);
    void SetGameLoaderState(std::int32_t nState);
    // "file" switches the daily log file; any other address the log datagrams.
    void SetRemoteLog(const std::string& ip, std::int32_t port);
    bool loadWithoutWifi() const;
    void loadWithoutWifi(bool value);
    // Asks at most once per run, off Wi-Fi, while the rest of the game is still to load.
    void showLoadConfirm();
    void ShowConnectingView(const std::string& tip, float autohide);
    void HideConnectingView();

    // Presentation.
    // A null handle, with an error line, without the camera controller.
    engine::TweenHandle DOCameraPosition(engine::Vector2 endValue, float duration, bool snapping);
    void PlayerPopText(std::int64_t roleId, const std::string& des, float duration);
    void AnimalShowState(std::int64_t roleId);
    // An empty text names nobody.
    void SetKillBattleTitle(const std::string& first, const std::string& second,
                            const std::string& third);
    void CloseKillBattleTitle();
    void SetTemporaryTitle(const std::string& globalId, std::int32_t titleId);
    void setAllHeadContainer(bool bShow);
    void SetEmoj(UIAniImag* image, const std::string& def);
    void SetLockScreenAlpha(float alpha);

    engine::Vector2 playerPos;
    bool isNoTipShow = true;

  private:
    void onConfirmDownload();
    bool CheckTargetSuitByPKState(ThingData& data);
    std::optional<std::vector<engine::Vector2>> ReturnPonitList(engine::Vector2 start,
                                                                engine::Vector2 end);
    // Fight entry of the three buttons, then the skill.
    void castSkill(std::int32_t skillId, std::int64_t targetId);
};
