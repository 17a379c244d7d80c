#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

class AnData;
class AnimalPlayer;
class ByteBuffer;
class UsData;

// The game-sync layer: turns the server's sync packets into the hero's identity and scene and
// into the records of the other actors. A described actor waits as a pending record, filled by
// later messages, until its end of sync hands it to the entity registry. Created on first use.
// Main thread only.
class LogicCenter {
  public:
    static LogicCenter& Instance();
    // A fresh handler object (tests).
    static void reset();

    // Lets the hot-fix code claim its ids first, then registers the native handlers.
    void Init();
    // Removes every raw and script-channel handler, whoever registered it.
    void Uninit();

    // Hands the login to the scripts as "START_LOGIN"; the account gets the edition appended.
    void login(std::string name, const std::string& password);
    void queryCharList();
    // The length byte counts UTF-16 code units while the UTF-8 bytes follow: the peer reads it
    // so.
    void createChar(const std::string& name, std::uint8_t job);
    void loadChar(std::span<const std::uint8_t> uid);
    void onUserLoginRet(ByteBuffer& buffer);
    void onQueryCharListRet(ByteBuffer& buffer);
    void onCreateCharRet(ByteBuffer& buffer);

    // The hero's record, a pending record, a live entity's record or a queued one, in that
    // order; null when none.
    std::shared_ptr<AnData> getActorData(std::int64_t id) const;
    // Null, logged, for a kind without a record class.
    std::shared_ptr<AnData> addPreCreateData(std::int64_t id, std::int32_t type);
    void delPreCreateData(std::int64_t id) { m_dicPreCreateData.erase(id); }

    void onSyncSelfGlobalId(ByteBuffer& buffer);
    void onSyncCreateStaticActor(ByteBuffer& buffer);
    void onSyncMovingActor(ByteBuffer& buffer);
    void onDestroyActor(ByteBuffer& buffer);
    void onReadyForRun(ByteBuffer& buffer);
    void onSyncAbility(ByteBuffer& buffer);
    void onSyncActorDesc(ByteBuffer& buffer);
    void onSyncPlayerDesc(ByteBuffer& buffer);
    void onSyncBattleData(ByteBuffer& buffer);
    void onSyncBattleCommand(ByteBuffer& buffer);
    void onSyncDataEnd(ByteBuffer& buffer);
    void onSyncSceneObjExtDesc(ByteBuffer& buffer);
    void onSyncFollowerExtDesc(ByteBuffer& buffer);
    void onSwitchScene(ByteBuffer& buffer);
    void syncDupMonsterPos(ByteBuffer& buffer);

    void onMoveBegin(ByteBuffer& buffer);
    void onMoveEnd(ByteBuffer& buffer);
    void onChangePath(ByteBuffer& buffer);
    void onStopMove(ByteBuffer& buffer);
    void onChangeDirction(ByteBuffer& buffer);
    void onPositionChanged(ByteBuffer& buffer);
    void onUpdateDesc(ByteBuffer& buffer);
    void onAdvancedSkill(ByteBuffer& buffer);
    void onHighestHateId(ByteBuffer& buffer);
    void onPopBossTalk(ByteBuffer& buffer);
    void onExtraHp(ByteBuffer& buffer);
    // Only the id, the destination and the speed are used.
    void doActorMove(std::int64_t globalId, float sx, float sy, float dx, float dy,
                     std::uint16_t speed, const std::string& why, std::uint32_t index);

    std::int64_t localPlayerId = 0;
    std::unordered_map<std::int64_t, std::shared_ptr<AnData>> m_dicPreCreateData;
    // Registrations so far; the loader sets the network up once per run.
    int initCount = 0;

  private:
    void registerHandlers();
    // The walk messages after the id: destination and speed.
    void walkTo(std::int64_t id, ByteBuffer& buffer);
    void updatePlayerValue(std::int32_t cmd, std::int64_t id, ByteBuffer& buffer);
    void updateFollowerDisplay(std::int32_t cmd, std::int64_t id, ByteBuffer& buffer);
    void showBossHate(std::int64_t holder, bool show) const;
};
