#include "combat/battle/FightControl.h"

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "combat/HookControl.h"
#include "combat/battle/BattleCmdReader.h"
#include "combat/battle/BattleResultHandler.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "combat/battle/S2CBattleCMD.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_MathUtil.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "net/ByteBufferPool.h"
#include "net/Clt2LogicProtocol.h"
#include "net/NetStreamWriterPool.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/Rounding.h"

namespace {

using H = BattleCmdHandler;

engine::Vector2 dataPoint(const Thing& thing) {
    return thing.data() ? engine::Vector2{thing.data()->px, thing.data()->py} : engine::Vector2{};
}

std::unique_ptr<BattleCmdHandler>& installedHandler() {
    static std::unique_ptr<BattleCmdHandler> handler = std::make_unique<BattleResultHandler>();
    return handler;
}

// Fills a pooled payload and sends it; the buffer always goes back to its pool.
template <typename Fill>
void sendPooled(C2SBattleCMD cmd, Fill fill) {
    std::unique_ptr<ByteBuffer> payload = ByteBufferPool::Get();
    fill(*payload);
    FightControl::SendBattleCMD(cmd, *payload);
    ByteBufferPool::Put(std::move(payload));
}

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
    in.byte();
    cmd.chain = readChain(in);
}

void read(BattleCmdReader& in, H::SyncHp& cmd) {
    cmd.entityId = in.int64();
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

template <typename Record, void (BattleCmdHandler::*handle)(const Record&)>
void decodeAndHandle(std::uint8_t cmd, ByteBuffer& buffer) {
    BattleCmdReader in(buffer);
    Record record;
    read(in, record);
    if (in.missing() > 0) {
        engine::Log::warning("battle command " + std::to_string(cmd) +
                             " dropped, bytes missing: " + std::to_string(in.missing()));
        return;
    }
    (FightControl::battleCmdHandler().*handle)(record);
}

// By command byte; the empty entries are the commands the client ignores.
constexpr std::array<Dispatch, 18> kCommands = [] {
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
    writer->WriteUShort(static_cast<std::uint16_t>(buffer.WritePosition()));
    writer->WriteByteBuffer(buffer);
    NetStreamWriter::SendToRaw(std::move(writer));
}

void FightControl::reqSkillAttack(engine::Vector2 attackerPosition, float facingDegrees,
                                  std::int32_t skillId, std::uint8_t idx,
                                  const AttackTarget* target) {
    engine::Vector2 dir = target ? (target->position - attackerPosition).normalized()
                                 : QOR_MathUtil::Degree2Vector(facingDegrees);
    sendPooled(C2SBattleCMD::eSkillAttack, [&](ByteBuffer& payload) {
        payload.WriteByte(wireDirection(dir.x));
        payload.WriteByte(wireDirection(dir.y));
        payload.WriteInt(skillId);
        payload.WriteByte(idx);
        payload.WriteLong(target ? target->roleId : 0);
    });
}

void FightControl::reqSkillAttack(const ThingPlayer& attack, std::int32_t skillId, std::uint8_t idx,
                                  const ThingPlayer* target) {
    std::optional<AttackTarget> aim;
    if (target && target->data()) aim = AttackTarget{dataPoint(*target), target->data()->roleId};
    reqSkillAttack(dataPoint(attack), static_cast<float>(attack.direction()), skillId, idx,
                   aim ? &*aim : nullptr);
}

void FightControl::reqJumpTo(float endX, float endY, std::int32_t jumpSpeed, std::int32_t jumpAcc,
                             std::int32_t action) {
    sendPooled(C2SBattleCMD::eJumpTo, [&](ByteBuffer& payload) {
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
        payload.WriteByte(static_cast<std::uint8_t>(dartType));
    });
}

void FightControl::reqFightState(std::int32_t state) {
    sendPooled(C2SBattleCMD::eFightState,
               [&](ByteBuffer& payload) { payload.WriteByte(static_cast<std::uint8_t>(state)); });
}

void FightControl::OnBattleCmd(ByteBuffer& buffer) {
    if (buffer.UnReadCount() < 1) return;
    const std::uint8_t cmd = buffer.ReadByte();
    if (cmd >= kCommands.size() || !kCommands[cmd]) return;
    kCommands[cmd](cmd, buffer);
}

void FightControl::setBattleCmdHandler(std::unique_ptr<BattleCmdHandler> handler) {
    installedHandler() = handler ? std::move(handler) : std::make_unique<BattleResultHandler>();
}

BattleCmdHandler& FightControl::battleCmdHandler() {
    return *installedHandler();
}

std::int32_t FightControl::wirePosition(float units) {
    return truncToInt(static_cast<double>(units) * 100.0);
}

std::uint8_t FightControl::wireDirection(float component) {
    // A direction made of NaN points nowhere.
    if (std::isnan(component)) return 0;
    const int hundredths =
        std::clamp(truncToInt(static_cast<double>(component) * 100.0), -100, 100);
    return static_cast<std::uint8_t>(hundredths);
}

namespace {

float realNow() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

QOR_FrameTimer& defaultTimer() {
    return *QOR_FrameTimerManager::getInstance("default");
}

float volumeOf(const Thing& thing) {
    return thing.data() ? thing.data()->volume() : 0.0f;
}

// Walks the registry's living entities of the kinds in incl that the target test accepts and
// collects the struck ones. The count is tested only after an id goes in, so a maxNum of 0 or
// less still lets one through.
template <typename Struck>
FightControl::Ids collectStruck(std::int32_t maxNum, bool isAuto, const FightControl::Kinds& incl,
                                Struck struck) {
    FightControl::Ids ids;
    HookControl& hook = HookControl::Instance();
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        auto* living = dynamic_cast<AnimalPlayer*>(thing.get());
        if (!living) continue;
        const std::shared_ptr<AnData> record = living->anData();
        if (!record) continue;
        if (std::find(incl.begin(), incl.end(), record->kind) == incl.end()) continue;
        if (!hook.isTargetSuit(*record, isAuto, false)) continue;
        if (!struck(*living, *record)) continue;
        ids.push_back(record->roleId);
        if (static_cast<std::int32_t>(ids.size()) >= maxNum) break;
    }
    return ids;
}

}  // namespace

FightControl::FightControl(RolePlayer& player)
    : _attackTypes{AnKind::MONSTER, AnKind::PLAYER},
      _player(player),
      attackTimer_(engine::Delegate<void()>::bind(this, &FightControl::onAttackTimer)) {}

FightControl::~FightControl() {
    if (_isRunning) defaultTimer().remove(attackTimer_);
}

bool FightControl::attackRunning() const {
    return _attackTime != -1 && realNow() < _attackTime + _lastTime;
}

bool FightControl::isFighting() const {
    return attackRunning();
}

bool FightControl::canNextAttack() const {
    return _nextAttackTime != -1 && realNow() >= _nextAttackTime + _attackTime;
}

bool FightControl::heroInAir() const {
    return _player.actionControl.isDoingAction(ActionSlot::STATE_JUMP);
}

bool FightControl::requestAllowed(std::int32_t id) const {
    if (id != QOR_SkillConst::JUMP_SKILL) {
        return _player.actionControl.getCanDoAction(ActionStateType::eFight);
    }
    const std::shared_ptr<AnData> record = _player.anData();
    if (record && !record->getBuffCanDo(3)) return false;
    // A standing hero may always jump; in the air only the double jump chains.
    return !heroInAir() || _jumpCount < QOR_SkillConst::MAX_JUMP_COUNT;
}

void FightControl::useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                            bool findWhenOutRange) {
    if (!requestAllowed(id)) return;
    if (attackRunning()) {
        _nextSkill = id;
        return;
    }
    _useSkill(id, setTarget, isAuto, findWhenOutRange);
}

void FightControl::_useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                             bool findWhenOutRange) {
    if (_lastSendTime != -1 && realNow() - _lastSendTime < kSendSpacing) return;
    const SkillEntry entry = QOR_SkillDataCenter::instance().getSkillEntry(id);
    if (!entry || !entry->data || !entry->canUse()) return;
    entry->attack_step = entry->data->isBaseSkill() ? _attack_step : 1;
    if (entry->data->aoeType() == QOR_SkillConst::AT_TARGET_SELF) {
        actSkill(entry, _player.currentPoint(), &_player, isAuto, false);
        return;
    }
    if (setTarget == 0) {
        setTarget = HookControl::Instance().findTarget(_attackTypes, isAuto, kFindRange,
                                                       std::nullopt, true, true);
    }
    const auto target =
        std::dynamic_pointer_cast<ThingPlayer>(ThingUtil::instance().getThingById(setTarget));
    if (target && target->data()) {
        const std::int32_t kind = target->data()->kind;
        if (kind == AnKind::COLLECT || kind == AnKind::SCENE_OBJ) return;
    }
    // The caller's findWhenOutRange becomes isAuto here, and an out-of-reach target is always
    // approached.
    doAttack(id, entry, target.get(), findWhenOutRange, true);
}

void FightControl::doAttack(std::int32_t, const SkillEntry& vo, ThingPlayer* target, bool isAuto,
                            bool findWhenOutRange) {
    const engine::Vector2 from = _player.currentPoint();
    const float distance = target ? engine::Vector2::distance(from, target->currentPoint()) : 0;
    const float reach =
        vo->data->attackDis() + volumeOf(_player) + (target ? volumeOf(*target) : 0.0f);
    if (distance > reach && !findWhenOutRange) return;
    if (distance == 0 || distance <= reach) {
        actSkill(vo, from, target, isAuto, false);
        return;
    }
    if (attackRunning()) return;
    approach(vo, *target, reach);
}

void FightControl::approach(const SkillEntry& vo, ThingPlayer& target, float reach) {
    // The repeated request aims at whatever the player has selected by then.
    auto action = std::make_shared<QOR_FightArriveAction>(PlayerData::getInstance().selectedId());
    action->skill = vo;
    QOR_BaseSkillVO& skill = *vo->data;
    const std::int32_t minRush = skill.minRushRange();
    const std::int32_t maxRush = skill.maxRushRange();
    if (minRush < 1 || maxRush < 1) {
        action->range = reach - 0.1f;
        _player.moveTo(&target, std::move(action));
        return;
    }
    const engine::Vector2 hero = _player.currentPoint();
    const engine::Vector2 aim = target.currentPoint();
    const engine::Vector2 rushPoint = aim + (hero - aim).normalized() * (reach - 0.2f);
    const float d2 = engine::Vector2::distance(hero, rushPoint);
    const float minR = static_cast<float>(minRush) * QOR_MapConfig::cellWidth;
    const float maxR = static_cast<float>(maxRush) * QOR_MapConfig::cellWidth;
    const bool straight = MapUtil::CanWalkThePath(hero, rushPoint);
    if (minR <= d2 && d2 <= maxR && straight) {
        action->range = reach - 0.05f;
        _player.rushTo(rushPoint, std::move(action));
        return;
    }
    // Stopping within rushing distance lets the repeated request rush.
    action->range = d2 > minR && straight ? reach + maxR - 0.31f : reach - 0.31f;
    _player.moveTo(&target, std::move(action));
}

void FightControl::stepCombo(std::int32_t maxStep) {
    if (_attackTime != -1 && realNow() - _attackTime > BASE_RESET_TIME) {
        _attack_step = 1;
        return;
    }
    ++_attack_step;
    if (maxStep > 0 && _attack_step > maxStep) _attack_step -= maxStep;
}

float FightControl::attackAngleDegrees(engine::Vector2 startPoint,
                                       const ThingPlayer* target) const {
    if (target == &_player) return static_cast<float>(_player.direction());
    if (target) {
        return static_cast<float>(
            QOR_MapConfig::getDirectionByPoint(startPoint, target->currentPoint()));
    }
    return 0;
}

engine::Vector2 FightControl::targetPointFor(QOR_BaseSkillVO& skill, engine::Vector2 startPoint,
                                             const ThingPlayer* target, float angleDegrees) {
    if (skill.kid() == QOR_SkillConst::JUMP_SKILL) {
        ++_jumpCount;
        return _player.getJumpTargetPoint(skill.attackDis());
    }
    const std::int32_t aoe = skill.aoeType();
    if (aoe == QOR_SkillConst::AT_TARGET_POINT_CIRCULAR) {
        _player.direction(static_cast<std::int32_t>(angleDegrees));
        return startPoint + QOR_MathUtil::Degree2Vector(static_cast<float>(_player.direction())) *
                                skill.attackDis();
    }
    if (target && aoe != QOR_SkillConst::AT_SELF_CIRCULAR) return target->currentPoint();
    return startPoint;
}

FightControl::Ids FightControl::strikeList(QOR_BaseSkillVO& skill, engine::Vector2 startPoint,
                                           const ThingPlayer* target, engine::Vector2 targetPoint,
                                           bool isAuto) {
    if (skill.object_from_server() != 0) return {};
    const float r = skill.radius() + volumeOf(_player);
    const std::int32_t maxNum = skill.object_num();
    const auto faceTargetPoint = [&] {
        _player.direction(QOR_MapConfig::getDirectionByPoint(_player.currentPoint(), targetPoint));
    };
    switch (skill.aoeType()) {
        case QOR_SkillConst::AT_SELF_CIRCULAR:
            return getAttacksByRange(startPoint, r, maxNum, isAuto, _attackTypes);
        case QOR_SkillConst::AT_TARGET_CIRCULAR:
            if (!target) return {};
            return getAttacksByRange(target->currentPoint(), r, maxNum, isAuto, _attackTypes);
        case QOR_SkillConst::AT_FAN:
            if (!target) return {};
            faceTargetPoint();
            return getAttacksByFan(startPoint, _player.direction(), r, 45, maxNum, isAuto,
                                   _attackTypes);
        case QOR_SkillConst::AT_LINE:
            if (!target) return {};
            faceTargetPoint();
            return getAttacksByLine(_player, 1, 5, maxNum, isAuto, _attackTypes);
        default:
            if (!target || !target->data()) return {};
            return {target->data()->roleId};
    }
}

void FightControl::actSkill(const SkillEntry& skillData, engine::Vector2 startPoint,
                            ThingPlayer* target, bool isAuto, bool) {
    QOR_BaseSkillVO& skill = *skillData->data;
    auto vo = std::make_shared<QOR_AttackVO>();
    vo->attacker = _player.data() ? _player.data()->roleId : 0;
    vo->target = target && target->data() ? target->data()->roleId : 0;
    vo->skillData = skillData;
    const bool baseSkill = skill.isBaseSkill();
    // The entry already holds the step this attack uses; this one serves the next.
    if (baseSkill) stepCombo(skill.max_step());
    const float degrees = attackAngleDegrees(startPoint, target);
    vo->angle = degrees * 3.141593f / 180.0f;
    vo->targetPoint = targetPointFor(skill, startPoint, target, degrees);
    vo->targets = strikeList(skill, startPoint, target, vo->targetPoint, isAuto);
    const float now = realNow();
    _lastSendTime = now;
    const std::int32_t id = skill.kid();
    // The jump itself tells the server.
    if (id != QOR_SkillConst::JUMP_SKILL) {
        reqSkillAttack(_player, id, static_cast<std::uint8_t>(skillData->attack_step), target);
    }
    _player.attack(vo);
    if (!baseSkill) stampCooldown(*skillData);
    setAttackTime(now, id, skillData->attack_step);
}

void FightControl::stampCooldown(QOR_SkillListVO& entry) {
    if (entry.data->skill_type() == QOR_SkillConst::SKILL_TYPE_CAREER) {
        QOR_SkillDataCenter::instance().lastSkillTime = static_cast<float>(engine::Time::time());
    }
    entry.updateUseTime(realNow());
    MsgUtil::callFunc("SKILL_COOLDOWN", std::any(entry.skillID()));
}

void FightControl::setAttackTime(float value, std::int32_t skillId, std::int32_t step) {
    _attackTime = value;
    const SkillEntry entry = QOR_SkillDataCenter::instance().getSkillEntry(skillId);
    if (entry) entry->attack_step = step;
    QOR_BaseSkillVO* skill = entry && entry->data ? entry->data.get() : nullptr;
    const float actionTime = skill ? skill->getActionTime(step) : 1.0f;
    _lastTime = _nextAttackTime = actionTime;
    const bool canMove = skill && skill->can_move() == 1;
    if (!canMove) HookControl::Instance().walkTargetData().clear();
    _player.actionControl.setActionState(ActionSlot::STATE_FIGHT, canMove, true, false, false,
                                         false, canMove, -1);
    if (skillId == QOR_SkillConst::JUMP_SKILL) _lastTime = 0.1f;
    if (!_isRunning) {
        _isRunning = true;
        defaultTimer().add("onAttackTimer", 1, -1, attackTimer_, {}, -1);
    }
    const std::shared_ptr<ThingData> record = _player.data();
    if (record && record->fight_state == 0) {
        record->fight_state = 1;
        _player.setState(false);
    }
}

void FightControl::onAttackTimer() {
    if (_nextAttackTime != -1 && realNow() >= _attackTime + _nextAttackTime && !heroInAir()) {
        endAction();
    }
    if (attackRunning() || heroInAir()) return;
    _player.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
    defaultTimer().remove(attackTimer_);
    _isRunning = false;
}

void FightControl::backToIdle() {
    _player.forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

void FightControl::endAction() {
    if (_nextSkill == 0) {
        backToIdle();
        return;
    }
    _useSkill(_nextSkill, 0, false, true);
    _nextSkill = 0;
}

void FightControl::cancelFight() {
    const std::int32_t action = _player.curAction();
    if (action != QOR_ActionConst::STAND && action != QOR_ActionConst::WALK &&
        action != QOR_ActionConst::RUSH) {
        return;
    }
    backToIdle();
    _lastTime = 0;
    _nextSkill = 0;
    _player.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
}

FightControl::Ids FightControl::getAttacksByRange(engine::Vector2 target, float dis,
                                                  std::int32_t maxNum, bool isAuto,
                                                  const Kinds& incl) {
    return collectStruck(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        const float distance = std::trunc(engine::Vector2::distance(target, living.currentPoint()));
        return distance <= record.volume() + dis;
    });
}

FightControl::Ids FightControl::getAttacksByFan(engine::Vector2 curPoint, std::int32_t dir,
                                                float dis, float angle, std::int32_t maxNum,
                                                bool isAuto, const Kinds& incl) {
    const engine::Vector2 facing = QOR_MathUtil::Degree2Vector(static_cast<float>(dir));
    const double c = std::trunc(static_cast<double>(facing.x) * 1000.0);
    const double s = std::trunc(static_cast<double>(facing.y) * 1000.0);
    const double cosA = std::cos(static_cast<double>(angle) * std::numbers::pi / 180.0);
    return collectStruck(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        const engine::Vector2 at = living.currentPoint();
        const double dx = std::trunc(static_cast<double>(at.x - curPoint.x));
        const double dy = std::trunc(static_cast<double>(at.y - curPoint.y));
        const double square = dx * dx + dy * dy;
        const double range = static_cast<double>(record.volume() + dis);
        if (square >= range * range) return false;
        if (square < 0.8) return true;
        return (c * dx + s * dy) / 1000.0 / std::sqrt(square) >= cosA;
    });
}

FightControl::Ids FightControl::getAttacksByLine(const ThingPlayer& player, float width,
                                                 float height, std::int32_t maxNum, bool isAuto,
                                                 const Kinds& incl) {
    const engine::Vector2 u = QOR_MathUtil::Degree2Vector(static_cast<float>(player.direction()));
    const engine::Vector2 origin = player.currentPoint();
    return collectStruck(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData&) {
        const engine::Vector2 v = living.currentPoint() - origin;
        const float d = v.x * u.x + v.y * u.y;
        if (d > width) return false;
        // Rounding can leave the square a hair below zero on the facing line itself.
        const float square = std::max(0.0f, v.x * v.x + v.y * v.y - d * d);
        return std::sqrt(square) <= height / 2;
    });
}
