/*
 * Moves battle commands between the wire and the game, and supplies the hero's side of the shared
 * battle flow. Requests fill a pooled payload, which SendBattleCMD frames with command and length.
 * Incoming packets go from OnBattleCmd through the kCommands table to a decoder, which fills a
 * record and passes it to the installed handler. The overridden flow steps choose a target, send
 * the attack before a skill is played and start its cooldown afterwards. The installed handler is
 * shared by the whole program, while the hero belongs to one FightControl.
 */
#include "combat/battle/FightControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "combat/HookControl.h"
#include "combat/battle/BattleCmdReader.h"
#include "combat/battle/BattleResultHandler.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "combat/battle/S2CBattleCMD.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_MathUtil.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "net/ByteBufferPool.h"
#include "net/Clt2LogicProtocol.h"
#include "net/NetStreamWriterPool.h"
#include "world/Rounding.h"

namespace {

using H = BattleCmdHandler;

// Created on first use with the default handler. Since setBattleCmdHandler swaps null for a new
// default, the pointer can be dereferenced without a test.
std::unique_ptr<BattleCmdHandler>& installedHandler() {
    static std::unique_ptr<BattleCmdHandler> handler = std::make_unique<BattleResultHandler>();
    return handler;
}

// Fills a pooled payload and sends it; the buffer always goes back to its pool.
template <typename Fill>
void sendPooled(C2SBattleCMD cmd, Fill fill) {
    std::unique_ptr<ByteBuffer> payload = ByteBufferPool::Get();
    fill(*payload);
    // SendBattleCMD reads the payload by reference, so the buffer may go back to the pool only
    // after it returns.
    FightControl::SendBattleCMD(cmd, *payload);
    ByteBufferPool::Put(std::move(payload));
}

// A flag goes before the two numbers. When it is false they are not read, and the empty result
// makes driveChain do nothing.
std::optional<H::Chain> readChain(BattleCmdReader& in) {
    if (!in.flag()) return std::nullopt;
    H::Chain chain;
    chain.skillId = in.uint32();
    chain.index = in.uint32();
    return chain;
}

// The fields of each command, in wire order.
void read(BattleCmdReader& in, H::LaunchSkill& cmd) {
    cmd.attackerId = in.int64();
    cmd.skillId = in.int32();
    cmd.step = in.byte();
    cmd.level = in.ushort();
    cmd.dx = in.int32();
    cmd.dy = in.int32();
}

// One layout serves both adding and removing a state; the command byte alone tells them apart.
void read(BattleCmdReader& in, H::BattleStateChange& cmd) {
    cmd.entityId = in.int64();
    cmd.state = in.byte();
}

void read(BattleCmdReader& in, H::Struck& cmd) {
    cmd.entityId = in.int64();
    cmd.attackerId = in.int64();
    cmd.hp = in.int32();
    cmd.maxHp = in.int32();
    cmd.damage = in.int32();
    cmd.critical = in.flag();
    // This byte is not used, but it has to be consumed or the chain's flag would be read from the
    // wrong place.
    in.byte();
    cmd.chain = readChain(in);
}

void read(BattleCmdReader& in, H::SyncHp& cmd) {
    cmd.entityId = in.int64();
    // An id that is skipped to reach the HP fields.
    in.int64();
    cmd.hp = in.int32();
    cmd.maxHp = in.int32();
}

void read(BattleCmdReader& in, H::SkillEffect& cmd) {
    cmd.entityId = in.int64();
    cmd.attackerId = in.int64();
    cmd.dodged = in.flag();
    cmd.chain = readChain(in);
}

void read(BattleCmdReader& in, H::Die& cmd) {
    cmd.entityId = in.int64();
    cmd.killerId = in.int64();
}

void read(BattleCmdReader& in, H::BuffEvent& cmd) {
    cmd.entityId = in.int64();
    cmd.buffValue = in.uint32();
    cmd.buffId = in.uint32();
    cmd.operation = in.byte();
    cmd.lastTick = in.int32();
}

void read(BattleCmdReader& in, H::Revived& cmd) {
    cmd.entityId = in.int64();
    cmd.x = in.position();
    cmd.y = in.position();
}

void read(BattleCmdReader& in, H::LaunchTargetSkill& cmd) {
    cmd.attackerId = in.int64();
    cmd.skillId = in.int32();
    cmd.step = in.byte();
    cmd.level = in.ushort();
    cmd.targetId = in.int64();
}

void read(BattleCmdReader& in, H::RecoverHp& cmd) {
    cmd.entityId = in.int64();
    // Two values are passed over here: the amount is the third number after the id.
    in.int32();
    in.int32();
    cmd.amount = in.int32();
    cmd.recoveryType = in.int32();
}

void read(BattleCmdReader& in, H::JumpTo& cmd) {
    cmd.entityId = in.int64();
    cmd.endX = in.position();
    cmd.endY = in.position();
    cmd.jumpSpeed = in.int32();
    cmd.jumpAcc = in.int32();
    cmd.action = in.int32();
}

void read(BattleCmdReader& in, H::RushTo& cmd) {
    cmd.entityId = in.int64();
    cmd.endX = in.position();
    cmd.endY = in.position();
    cmd.dartType = in.byte();
}

using Dispatch = void (*)(std::uint8_t cmd, ByteBuffer& buffer);

// Joins a record type to the handler method that takes it, so a mismatched pair does not compile.
// The handler is fetched for each command, which lets a newly installed one take effect with the
// next packet.
template <typename Record, void (BattleCmdHandler::*handle)(const Record&)>
void decodeAndHandle(std::uint8_t cmd, ByteBuffer& buffer) {
    BattleCmdReader in(buffer);
    Record record;
    read(in, record);
    // Tested after the whole record has been read and before the handler is called, so a command
    // cut short changes nothing in the game.
    if (in.missing() > 0) {
        engine::Log::warning("battle command " + std::to_string(cmd) +
                             " dropped, bytes missing: " + std::to_string(in.missing()));
        return;
    }
    (FightControl::battleCmdHandler().*handle)(record);
}

// By command byte; the empty entries are the commands the client ignores.
constexpr std::array<Dispatch, 18> kCommands = [] {
    // Covers command bytes 0 to 17. The table is built at compile time, so registering a command
    // beyond its end stops the build; the size must grow with the enum.
    std::array<Dispatch, 18> table{};
    auto at = [&](S2CBattleCMD cmd) -> Dispatch& { return table[static_cast<std::size_t>(cmd)]; };
    at(S2CBattleCMD::eLaunchSkill) = decodeAndHandle<H::LaunchSkill, &H::onActorLaunchSkill>;
    at(S2CBattleCMD::eAddBattleState) = decodeAndHandle<H::BattleStateChange, &H::onAddBattleState>;
    at(S2CBattleCMD::eRemoveBattleState) =
        decodeAndHandle<H::BattleStateChange, &H::onRemoveBattleState>;
    at(S2CBattleCMD::eStruck) = decodeAndHandle<H::Struck, &H::onActorStruck>;
    at(S2CBattleCMD::eSyncHP) = decodeAndHandle<H::SyncHp, &H::onActorRecoverHp>;
    at(S2CBattleCMD::eSkillEffect) = decodeAndHandle<H::SkillEffect, &H::onSkillEffect>;
    at(S2CBattleCMD::eDie) = decodeAndHandle<H::Die, &H::onActorDied>;
    at(S2CBattleCMD::eBuffEvent) = decodeAndHandle<H::BuffEvent, &H::onBuffEventSync>;
    at(S2CBattleCMD::eReviviscent) = decodeAndHandle<H::Revived, &H::onActorRevived>;
    at(S2CBattleCMD::eLaunchTargetSkill) =
        decodeAndHandle<H::LaunchTargetSkill, &H::onActorLaunchTargetSkill>;
    at(S2CBattleCMD::eRecoverHP) = decodeAndHandle<H::RecoverHp, &H::onRecoverHP>;
    at(S2CBattleCMD::eJumpTo) = decodeAndHandle<H::JumpTo, &H::onActorJumpTo>;
    at(S2CBattleCMD::eRushTo) = decodeAndHandle<H::RushTo, &H::onActorRushTo>;
    return table;
}();

}  // namespace

void FightControl::SendBattleCMD(C2SBattleCMD cmd, const ByteBuffer& buffer) {
    std::unique_ptr<NetStreamWriter> writer =
        NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicProtocol::eBattleCmd));
    writer->WriteByte(static_cast<std::uint8_t>(cmd));
    // The length is the payload's write position cut to 16 bits, so a payload must stay within
    // 65535 bytes.
    writer->WriteUShort(static_cast<std::uint16_t>(buffer.WritePosition()));
    writer->WriteByteBuffer(buffer);
    // The writer is given away here and must not be used afterwards.
    NetStreamWriter::SendToRaw(std::move(writer));
}

void FightControl::reqSkillAttack(engine::Vector2 attackerPosition, float facingDegrees,
                                  std::int32_t skillId, std::uint8_t idx,
                                  const AttackTarget* target) {
    // Only the direction is sent, not the distance. A target at the same y and a smaller x gives
    // (-1, 0), which goes out as the bytes 156 and 0.
    engine::Vector2 dir = target ? (target->position - attackerPosition).normalized()
                                 : QOR_MathUtil::Degree2Vector(facingDegrees);
    sendPooled(C2SBattleCMD::eSkillAttack, [&](ByteBuffer& payload) {
        payload.WriteByte(wireDirection(dir.x));
        payload.WriteByte(wireDirection(dir.y));
        payload.WriteInt(skillId);
        payload.WriteByte(idx);
        // An id of 0 tells the server that the attack has no target.
        payload.WriteLong(target ? target->roleId : 0);
    });
}

void FightControl::reqJumpTo(float endX, float endY, std::int32_t jumpSpeed, std::int32_t jumpAcc,
                             std::int32_t action) {
    sendPooled(C2SBattleCMD::eJumpTo, [&](ByteBuffer& payload) {
        // The end point is scaled to hundredths, while speed, acceleration and action are sent as
        // they are.
        payload.WriteInt(wirePosition(endX));
        payload.WriteInt(wirePosition(endY));
        payload.WriteInt(jumpSpeed);
        payload.WriteInt(jumpAcc);
        payload.WriteInt(action);
    });
}

void FightControl::reqRushTo(float endX, float endY, std::int32_t dartType) {
    sendPooled(C2SBattleCMD::eRushTo, [&](ByteBuffer& payload) {
        payload.WriteInt(wirePosition(endX));
        payload.WriteInt(wirePosition(endY));
        // Narrowed to one byte: values from 0 to 255 arrive unchanged, and 300 would arrive as 44.
        payload.WriteByte(static_cast<std::uint8_t>(dartType));
    });
}

void FightControl::reqFightState(std::int32_t state) {
    sendPooled(C2SBattleCMD::eFightState,
               [&](ByteBuffer& payload) { payload.WriteByte(static_cast<std::uint8_t>(state)); });
}

void FightControl::reqSkillAttack(ThingPlayer& attack, std::int32_t skillId, std::uint8_t idx,
                                  ThingPlayer* target) {
    // The record's position is preferred to the displayed one, which is used only for a thing
    // without a record.
    const auto at = [](ThingPlayer& thing) {
        const ThingData* record = thing.data().get();
        return record ? engine::Vector2{record->px, record->py} : thing.currentPoint();
    };
    AttackTarget aim;
    // A target without a record still gives the direction, but its id is sent as 0.
    if (target) aim = {at(*target), target->data() ? target->data()->roleId : 0};
    // The aim exists even without a target, so a null pointer has to say that the facing is to be
    // used.
    reqSkillAttack(at(attack), static_cast<float>(attack.direction()), skillId, idx,
                   target ? &aim : nullptr);
}

void FightControl::reqJumpTo(ThingPlayer&, float endX, float endY, std::int32_t jumpSpeed,
                             std::int32_t jumpAcc, std::int32_t action) {
    reqJumpTo(endX, endY, jumpSpeed, jumpAcc, action);
}

void FightControl::reqRushTo(ThingPlayer&, float endX, float endY, std::int32_t dartType) {
    reqRushTo(endX, endY, dartType);
}

void FightControl::reqFightState(ThingPlayer&, std::int32_t state) {
    reqFightState(state);
}

void FightControl::OnBattleCmd(ByteBuffer& buffer) {
    // The command byte itself must be there before it can be read.
    if (buffer.UnReadCount() < 1) return;
    const std::uint8_t cmd = buffer.ReadByte();
    // The range test protects the lookup after it: a byte of 18 or more is ignored just as an
    // empty entry is.
    if (cmd >= kCommands.size() || !kCommands[cmd]) return;
    kCommands[cmd](cmd, buffer);
}

void FightControl::setBattleCmdHandler(std::unique_ptr<BattleCmdHandler> handler) {
    // The previous handler is destroyed by this assignment. A reference taken from
    // battleCmdHandler earlier is then invalid, and a handler must not replace itself while one of
    // its methods runs.
    installedHandler() = handler ? std::move(handler) : std::make_unique<BattleResultHandler>();
}

BattleCmdHandler& FightControl::battleCmdHandler() {
    return *installedHandler();
}

std::int32_t FightControl::wirePosition(float units) {
    // Multiplying as double keeps the product exact, so the truncation works on the float's true
    // value: 12.345 becomes 1234, and 0.29, stored slightly below that, becomes 28.
    return truncToInt(static_cast<double>(units) * 100.0);
}

std::uint8_t FightControl::wireDirection(float component) {
    // A direction made of NaN points nowhere.
    if (std::isnan(component)) return 0;
    // The clamp keeps the number within a signed byte, also for a component slightly beyond 1.
    const int hundredths =
        std::clamp(truncToInt(static_cast<double>(component) * 100.0), -100, 100);
    // Negative values wrap into the upper half of the byte: -0.5 becomes -50 and is sent as 206.
    // Read as a signed byte, it is -50 again.
    return static_cast<std::uint8_t>(hundredths);
}

// The player is kept by reference and must outlive this control.
FightControl::FightControl(RolePlayer& player) : BattleFlow(player), _player(player) {}

std::shared_ptr<QOR_SkillListVO> FightControl::skillEntry(std::int32_t id) const {
    return QOR_SkillDataCenter::instance().getSkillEntry(id);
}

// Collect points and scene objects are not fought; a request may go without a target.
bool FightControl::chooseTarget(std::int64_t setTarget, bool isAuto, ThingPlayer*& target) {
    // An id of 0 means that the caller has chosen nobody, so a target is searched for within
    // kFindRange.
    if (setTarget == 0) {
        setTarget = HookControl::Instance().findTarget(attackTypes(), isAuto, kFindRange,
                                                       std::nullopt, true, true);
    }
    // A bare pointer leaves this method, so the caller does not keep the thing alive through it.
    target = ThingUtil::instance().getThingById(setTarget).get();
    // False only for a found thing whose record is of one of these two kinds; target is set even
    // then. A null target or a missing record gives true.
    return !(
        target && target->data() &&
        (target->data()->kind == AnKind::COLLECT || target->data()->kind == AnKind::SCENE_OBJ));
}

std::int64_t FightControl::arriveTargetId(const ThingPlayer&) const {
    // Follows the selection at the time of the call and disregards the target passed in, so a
    // changed selection redirects the repeat.
    return PlayerData::getInstance().selectedId();
}

void FightControl::walkTo(ThingPlayer* target, ArriveAction action) {
    _player.moveTo(target, std::move(action));
}

void FightControl::rushTo(engine::Vector2 point, ArriveAction action) {
    _player.rushTo(point, std::move(action));
}

engine::Vector2 FightControl::jumpTargetPoint(float range) {
    return _player.getJumpTargetPoint(range);
}

std::int64_t FightControl::attackerId() const {
    return GlobalVar::roleId;
}

void FightControl::beforePlay(const QOR_SkillListVO& skillData, ThingPlayer* target) {
    const std::int32_t skillId = skillData.skillID();
    // A jump sends no attack request; reqJumpTo is the request that carries a jump.
    if (skillId == QOR_SkillConst::JUMP_SKILL) return;
    reqSkillAttack(_player, skillId, static_cast<std::uint8_t>(skillData.attack_step), target);
}

void FightControl::afterPlay(QOR_SkillListVO& skillData, float now) {
    // The skill's data is dereferenced without a test, so it must be loaded before the skill is
    // played.
    QOR_BaseSkillVO& skill = *skillData.data;
    // Base skills end here: they record no use time and show no cooldown.
    if (skill.isBaseSkill()) return;
    // Career skills also stamp a time shared through the data center, taken from the engine clock
    // and not from now.
    if (skill.skill_type() == QOR_SkillConst::SKILL_TYPE_CAREER)
        QOR_SkillDataCenter::instance().lastSkillTime = static_cast<float>(engine::Time::time());
    // The use time is stored before the scripts are told, so a cooldown they look up already
    // counts from this use.
    skillData.updateUseTime(now);
    MsgUtil::callFunc("SKILL_COOLDOWN", skill.kid());
}

void FightControl::holdsInPlace() {
    // Drops the stored walk target, so a hero that stays where it is has no old destination left
    // there.
    HookControl::Instance().walkTargetData().clear();
}
