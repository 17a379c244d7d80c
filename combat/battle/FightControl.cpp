#include "combat/battle/FightControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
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
#include "core/GlobalVar.h"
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

QOR_FrameTimer& fightTimers() {
    return *QOR_FrameTimerManager::getInstance("default");
}

// Candidates of the area searches: living entities of the kinds that the battle may attack.
template <typename Struck>
std::vector<std::int64_t> search(std::int32_t maxNum, bool isAuto,
                                 const std::vector<std::int32_t>& incl, Struck struck) {
    std::vector<std::int64_t> ids;
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        auto* living = dynamic_cast<AnimalPlayer*>(thing.get());
        auto* record = living ? dynamic_cast<AnData*>(living->data().get()) : nullptr;
        if (!record || std::find(incl.begin(), incl.end(), record->kind) == incl.end()) continue;
        if (!HookControl::Instance().isTargetSuit(*record, isAuto, false)) continue;
        if (!struck(*living, *record)) continue;
        ids.push_back(record->roleId);
        if (static_cast<std::int32_t>(ids.size()) >= maxNum) break;
    }
    return ids;
}

}  // namespace

FightControl::FightControl(RolePlayer& player)
    : _player(player),
      _attackTypes{AnKind::MONSTER, AnKind::PLAYER},
      attackTimer_(engine::Delegate<void()>::bind(this, &FightControl::onAttackTimer)) {}

FightControl::~FightControl() {
    fightTimers().remove(attackTimer_);
}

bool FightControl::isFighting() const {
    return _attackTime != -1 && realNow() < _attackTime + lastTime;
}

bool FightControl::canNextAttack() const {
    return nextAttackTime != -1 && realNow() >= nextAttackTime + _attackTime;
}

void FightControl::useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                            bool findWhenOutRange) {
    const std::shared_ptr<AnData> record = _player.anData();
    if (id == QOR_SkillConst::JUMP_SKILL) {
        if (!record || !record->getBuffCanDo(3)) return;
        if (_player.actionControl.isDoingAction(ActionSlot::STATE_JUMP) &&
            _jumpCount >= MAX_JUMP_COUNT)
            return;
    } else if (!_player.actionControl.getCanDoAction(ActionStateType::eFight)) {
        return;
    }
    if (isFighting()) {
        _nextSkill = id;
        return;
    }
    _useSkill(id, setTarget, isAuto, findWhenOutRange);
}

void FightControl::_useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                             bool findWhenOutRange) {
    if (_lastSendTime != -1 && realNow() - _lastSendTime < kSendSpacing) return;
    const std::shared_ptr<QOR_SkillListVO> entry =
        QOR_SkillDataCenter::instance().getSkillEntry(id);
    QOR_SkillListVO* learned = entry.get();
    if (!learned || !learned->data || !learned->canUse()) return;
    learned->attack_step = learned->data->isBaseSkill() ? _attack_step : 1;
    if (learned->data->aoeType() == QOR_SkillConst::AT_TARGET_SELF) {
        actSkill(entry, _player.currentPoint(), &_player, isAuto, false);
        return;
    }
    if (setTarget == 0) {
        setTarget =
            HookControl::Instance().findTarget(_attackTypes, isAuto, 10, std::nullopt, true, true);
    }
    const ThingUtil::Entity target = ThingUtil::instance().getThingById(setTarget);
    if (target && target->data() &&
        (target->data()->kind == AnKind::COLLECT || target->data()->kind == AnKind::SCENE_OBJ))
        return;
    doAttack(id, entry, target.get(), findWhenOutRange, true);
}

void FightControl::doAttack(std::int32_t, const std::shared_ptr<QOR_SkillListVO>& vo,
                            ThingPlayer* target, bool isAuto, bool findWhenOutRange) {
    const engine::Vector2 from = _player.currentPoint();
    const float distance = target ? engine::Vector2::distance(from, target->currentPoint()) : 0;
    const float reach = vo->data->attackDis() + (_player.data() ? _player.data()->volume() : 0) +
                        (target && target->data() ? target->data()->volume() : 0);
    if (distance > reach && !findWhenOutRange) return;
    if (distance == 0 || distance <= reach) {
        actSkill(vo, from, target, isAuto, false);
        return;
    }
    if (isFighting()) return;
    auto action = std::make_shared<QOR_FightArriveAction>(PlayerData::getInstance().selectedId());
    action->skill = vo;
    const std::int32_t minRush = vo->data->minRushRange();
    const std::int32_t maxRush = vo->data->maxRushRange();
    if (minRush < 1 || maxRush < 1) {
        action->range = reach - 0.1f;
        _player.moveTo(target, action);
        return;
    }
    const engine::Vector2 to = target->currentPoint();
    const engine::Vector2 rushPoint = to + (from - to).normalized() * (reach - 0.2f);
    const float d2 = engine::Vector2::distance(from, rushPoint);
    const float minR = static_cast<float>(minRush) * QOR_MapConfig::cellWidth;
    const float maxR = static_cast<float>(maxRush) * QOR_MapConfig::cellWidth;
    const bool straight = MapUtil::CanWalkThePath(from, rushPoint);
    if (minR <= d2 && d2 <= maxR && straight) {
        action->range = reach - 0.05f;
        _player.rushTo(rushPoint, action);
        return;
    }
    // Far off on a straight way: stop within rushing distance, so the repeat rushes.
    action->range = d2 > minR && straight ? reach + maxR - 0.31f : reach - 0.31f;
    _player.moveTo(target, action);
}

void FightControl::actSkill(const std::shared_ptr<QOR_SkillListVO>& skillData,
                            engine::Vector2 startPoint, ThingPlayer* target, bool isAuto, bool) {
    QOR_BaseSkillVO& skill = *skillData->data;
    const std::int32_t skillId = skill.kid();
    auto vo = std::make_shared<QOR_AttackVO>();
    vo->attacker = GlobalVar::roleId;
    vo->target = target && target->data() ? target->data()->roleId : 0;
    vo->skillData = skillData;
    const float now = realNow();
    if (skill.isBaseSkill()) {
        if (_attackTime == -1 || now - _attackTime <= BASE_RESET_TIME) {
            if (++_attack_step > skill.max_step()) _attack_step -= skill.max_step();
        } else {
            _attack_step = 1;
        }
    }
    std::int32_t degrees = 0;
    if (target == &_player) {
        degrees = _player.direction();
    } else if (target) {
        degrees = QOR_MapConfig::getDirectionByPoint(startPoint, target->currentPoint());
    }
    vo->angle = static_cast<float>(degrees) * 3.141593f / 180;
    const std::int32_t aoe = skill.aoeType();
    if (skillId == QOR_SkillConst::JUMP_SKILL) {
        ++_jumpCount;
        vo->targetPoint = _player.getJumpTargetPoint(skill.attackDis());
    } else if (aoe == QOR_SkillConst::AT_TARGET_POINT_CIRCULAR) {
        _player.direction(degrees);
        const double a = _player.direction() * std::numbers::pi / 180;
        vo->targetPoint = startPoint + engine::Vector2{static_cast<float>(std::cos(a)),
                                                       static_cast<float>(std::sin(a))} *
                                           skill.attackDis();
    } else if (target && aoe != QOR_SkillConst::AT_SELF_CIRCULAR) {
        vo->targetPoint = target->currentPoint();
    } else {
        vo->targetPoint = startPoint;
    }
    if (skill.object_from_server() == 0) {
        const float r = skill.radius() + (_player.data() ? _player.data()->volume() : 0);
        const std::int32_t maxNum = skill.object_num();
        const auto faceTarget = [&] {
            _player.direction(
                QOR_MapConfig::getDirectionByPoint(_player.currentPoint(), vo->targetPoint));
        };
        if (aoe == QOR_SkillConst::AT_SELF_CIRCULAR) {
            vo->targets = getAttacksByRange(startPoint, r, maxNum, isAuto, _attackTypes);
        } else if (!target) {
        } else if (aoe == QOR_SkillConst::AT_TARGET_CIRCULAR) {
            vo->targets =
                getAttacksByRange(target->currentPoint(), r, maxNum, isAuto, _attackTypes);
        } else if (aoe == QOR_SkillConst::AT_FAN) {
            faceTarget();
            vo->targets = getAttacksByFan(startPoint, _player.direction(), r, 45, maxNum, isAuto,
                                          _attackTypes);
        } else if (aoe == QOR_SkillConst::AT_LINE) {
            faceTarget();
            vo->targets = getAttacksByLine(_player, 1, 5, maxNum, isAuto, _attackTypes);
        } else {
            vo->targets = {vo->target};
        }
    }
    _lastSendTime = now;
    if (skillId != QOR_SkillConst::JUMP_SKILL) {
        AttackTarget aim;
        if (target) aim = {target->currentPoint(), vo->target};
        // The hero as its own target points nowhere.
        if (target == &_player) aim.position = _player.currentPoint();
        reqSkillAttack(_player.currentPoint(), static_cast<float>(_player.direction()), skillId,
                       static_cast<std::uint8_t>(skillData->attack_step), target ? &aim : nullptr);
    }
    _player.attack(vo);
    if (!skill.isBaseSkill()) {
        if (skill.skill_type() == QOR_SkillConst::SKILL_TYPE_CAREER)
            QOR_SkillDataCenter::instance().lastSkillTime =
                static_cast<float>(engine::Time::time());
        skillData->updateUseTime(now);
        MsgUtil::callFunc("SKILL_COOLDOWN", skillId);
    }
    setAttackTime(now, skillId, skillData->attack_step);
}

void FightControl::setAttackTime(float value, std::int32_t skillId, std::int32_t step) {
    _attackTime = value;
    QOR_SkillListVO* learned = QOR_SkillDataCenter::instance().getSkillData(skillId);
    if (learned) learned->attack_step = step;
    const std::shared_ptr<QOR_BaseSkillVO>& skill = QOR_BaseSkillVO::getBaseSkill(skillId);
    lastTime = nextAttackTime = skill ? skill->getActionTime(step) : 1;
    const bool canMove = skill && skill->can_move() == 1;
    if (!canMove) HookControl::Instance().walkTargetData().clear();
    _player.actionControl.setActionState(ActionSlot::STATE_FIGHT, canMove, true, false, false,
                                         false, canMove, -1);
    if (skillId == QOR_SkillConst::JUMP_SKILL) lastTime = 0.1f;
    if (!isRunning) {
        isRunning = true;
        fightTimers().add("onAttackTimer", 1, -1, attackTimer_, {}, -1);
    }
    if (_player.data() && _player.data()->fight_state == 0) {
        _player.data()->fight_state = 1;
        _player.UserPlayer::setState(false);
    }
}

void FightControl::onAttackTimer() {
    const bool moving = _player.actionControl.isDoingAction(ActionSlot::STATE_JUMP);
    if (nextAttackTime != -1 && realNow() >= _attackTime + nextAttackTime && !moving) endAction();
    if (isFighting() || _player.actionControl.isDoingAction(ActionSlot::STATE_JUMP)) return;
    _player.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
    fightTimers().remove(attackTimer_);
    isRunning = false;
}

void FightControl::endAction() {
    if (_nextSkill != 0) {
        _useSkill(_nextSkill, 0, false, true);
        _nextSkill = 0;
        return;
    }
    _player.forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

void FightControl::cancelFight() {
    const std::int32_t action = _player.curAction();
    if (action != QOR_ActionConst::STAND && action != QOR_ActionConst::WALK &&
        action != QOR_ActionConst::RUSH)
        return;
    _player.forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    lastTime = 0;
    _nextSkill = 0;
    _player.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
}

std::vector<std::int64_t> FightControl::getAttacksByRange(engine::Vector2 target, float dis,
                                                          std::int32_t maxNum, bool isAuto,
                                                          const std::vector<std::int32_t>& incl) {
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        const auto d = static_cast<float>(
            truncToInt(engine::Vector2::distance(target, living.currentPoint())));
        return d <= record.volume() + dis;
    });
}

std::vector<std::int64_t> FightControl::getAttacksByFan(engine::Vector2 curPoint, std::int32_t dir,
                                                        float dis, float angle, std::int32_t maxNum,
                                                        bool isAuto,
                                                        const std::vector<std::int32_t>& incl) {
    const double radians = dir * std::numbers::pi / 180;
    const std::int32_t c = truncToInt(std::cos(radians) * 1000);
    const std::int32_t s = truncToInt(std::sin(radians) * 1000);
    const double cosA = std::cos(angle * std::numbers::pi / 180);
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        const double reach = record.volume() + dis;
        const std::int32_t dx = truncToInt(living.currentPoint().x - curPoint.x);
        const std::int32_t dy = truncToInt(living.currentPoint().y - curPoint.y);
        const double sqr = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        if (!(sqr < reach * reach)) return false;
        if (sqr < 0.8) return true;
        return (static_cast<double>(c) * dx + static_cast<double>(s) * dy) / 1000 /
                   std::sqrt(sqr) >=
               cosA;
    });
}

std::vector<std::int64_t> FightControl::getAttacksByLine(const ThingPlayer& player, float width,
                                                         float height, std::int32_t maxNum,
                                                         bool isAuto,
                                                         const std::vector<std::int32_t>& incl) {
    const double radians = player.direction() * std::numbers::pi / 180;
    const engine::Vector2 u{static_cast<float>(std::cos(radians)),
                            static_cast<float>(std::sin(radians))};
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData&) {
        const engine::Vector2 v = living.currentPoint() - player.currentPoint();
        const float d = engine::Vector2::dot(v, u);
        if (d > width) return false;
        // Rounding can make the square slightly negative on the line itself.
        const float across = std::sqrt(std::max(0.0f, v.sqrMagnitude() - d * d));
        return across <= height / 2;
    });
}
