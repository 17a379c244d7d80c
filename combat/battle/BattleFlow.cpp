/*
 * Carries a player's skill request from the first checks to the strike and then times its end.
 * useSkill queues a request while an attack runs, otherwise _useSkill resolves the skill entry and
 * the target. doAttack strikes through actSkill when the target is in reach, or sends the owner
 * closer with an action that holds the skill. actSkill gathers the aim point and struck ids, plays
 * the attack and calls setAttackTime, which keeps a timer running until onAttackTimer finds the
 * attack over. These steps share _attackTime and the two durations counted from it, lastTime and
 * nextAttackTime.
 */
#include "combat/battle/BattleFlow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "combat/HookControl.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/time/Time.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/Rounding.h"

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
        // Entities of other classes or without an AnData record are passed over, so struck can
        // rely on both of its references.
        auto* living = dynamic_cast<AnimalPlayer*>(thing.get());
        auto* record = living ? dynamic_cast<AnData*>(living->data().get()) : nullptr;
        if (!record || std::find(incl.begin(), incl.end(), record->kind) == incl.end()) continue;
        if (!HookControl::Instance().isTargetSuit(*record, isAuto, false)) continue;
        if (!struck(*living, *record)) continue;
        ids.push_back(record->roleId);
        // Tested after the insertion, so a maxNum of 0 still yields one id. When more are struck,
        // the first ones met are kept, not the nearest.
        if (static_cast<std::int32_t>(ids.size()) >= maxNum) break;
    }
    return ids;
}

}  // namespace

// The timer delegate points at this object, so the destructor has to take it off the shared timer
// manager. The owner is held by reference and must outlive the flow.
BattleFlow::BattleFlow(UserPlayer& owner)
    : _owner(owner),
      _attackTypes{AnKind::MONSTER, AnKind::PLAYER},
      attackTimer_(engine::Delegate<void()>::bind(this, &BattleFlow::onAttackTimer)) {}

BattleFlow::~BattleFlow() {
    fightTimers().remove(attackTimer_);
}

// -1 means that nothing has been played yet. An attack played at 20.0 with a lastTime of 0.8 runs
// until 20.8, and setting lastTime to 0 ends it at once.
bool BattleFlow::isFighting() const {
    return _attackTime != -1 && realNow() < _attackTime + lastTime;
}

// False before the first attack, as nextAttackTime is then still -1. After a jump it can turn true
// later than isFighting turns false, because setAttackTime shortens only lastTime.
bool BattleFlow::canNextAttack() const {
    return nextAttackTime != -1 && realNow() >= nextAttackTime + _attackTime;
}

void BattleFlow::useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                          bool findWhenOutRange) {
    const std::shared_ptr<AnData> record = _owner.anData();
    if (id == QOR_SkillConst::JUMP_SKILL) {
        if (!record || !record->getBuffCanDo(3)) return;
        // The count matters only in the air: a further jump is refused once two have been counted,
        // while a jump from the ground is not held up by it.
        if (_owner.actionControl.isDoingAction(ActionSlot::STATE_JUMP) &&
            _jumpCount >= MAX_JUMP_COUNT)
            return;
    } else if (!_owner.actionControl.getCanDoAction(ActionStateType::eFight)) {
        return;
    }
    if (isFighting()) {
        // Only the id is kept, and a later request replaces an earlier one. The target and flags
        // are lost, so endAction has to aim anew.
        _nextSkill = id;
        return;
    }
    _useSkill(id, setTarget, isAuto, findWhenOutRange);
}

void BattleFlow::_useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto,
                           bool findWhenOutRange) {
    // A request within 0.3 seconds of the last played attack is dropped, not queued. This holds
    // for the queued skill that endAction sends here too.
    if (_lastSendTime != -1 && realNow() - _lastSendTime < kSendSpacing) return;
    const std::shared_ptr<QOR_SkillListVO> entry = skillEntry(id);
    QOR_SkillListVO* learned = entry.get();
    if (!learned || !learned->data || !learned->canUse()) return;
    // The step has to be taken now, because actSkill moves _attack_step on to the following
    // strike.
    learned->attack_step = learned->data->isBaseSkill() ? _attack_step : 1;
    // A skill on the owner needs neither a target search nor a distance test.
    if (learned->data->aoeType() == QOR_SkillConst::AT_TARGET_SELF) {
        actSkill(entry, _owner.currentPoint(), &_owner, isAuto, false);
        return;
    }
    ThingPlayer* target = nullptr;
    if (!chooseTarget(setTarget, isAuto, target)) return;
    doAttack(id, entry, target, findWhenOutRange, true);
}

void BattleFlow::doAttack(std::int32_t id, const std::shared_ptr<QOR_SkillListVO>& vo,
                          ThingPlayer* target, bool isAuto, bool findWhenOutRange) {
    // Set before the distance test, so it also names a skill whose request is dropped below.
    curSkill = id;
    const engine::Vector2 from = _owner.currentPoint();
    const float distance = target ? engine::Vector2::distance(from, target->currentPoint()) : 0;
    // Reach is measured between centres, so both volumes count: an attackDis of 2 and volumes of
    // 0.5 give 3. Without a target the distance is 0.
    const float reach = vo->data->attackDis() + (_owner.data() ? _owner.data()->volume() : 0) +
                        (target && target->data() ? target->data()->volume() : 0);
    if (distance > reach && !findWhenOutRange) return;
    if (distance == 0 || distance <= reach) {
        actSkill(vo, from, target, isAuto, false);
        return;
    }
    // From here on there is a target, since without one the distance of 0 has ended the call
    // above.
    if (isFighting()) return;
    auto action = std::make_shared<QOR_FightArriveAction>(arriveTargetId(*target));
    action->skill = vo;
    const std::int32_t minRush = vo->data->minRushRange();
    const std::int32_t maxRush = vo->data->maxRushRange();
    // Without both rush limits the owner can only walk. Stopping 0.1 inside reach lets the
    // repeated attack pass the distance test.
    if (minRush < 1 || maxRush < 1) {
        action->range = reach - 0.1f;
        walkTo(target, action);
        return;
    }
    const engine::Vector2 to = target->currentPoint();
    // A point on the line to the target, 0.2 inside reach. With reach 3 and a target 10 units away
    // it lies 2.8 from the target, which leaves a rush of 7.2.
    const engine::Vector2 rushPoint = to + (from - to).normalized() * (reach - 0.2f);
    const float d2 = engine::Vector2::distance(from, rushPoint);
    // The limits are given in map cells and must be scaled before they are compared with world
    // distances.
    const float minR = static_cast<float>(minRush) * QOR_MapConfig::cellWidth;
    const float maxR = static_cast<float>(maxRush) * QOR_MapConfig::cellWidth;
    const bool straight = MapUtil::CanWalkThePath(from, rushPoint);
    if (minR <= d2 && d2 <= maxR && straight) {
        action->range = reach - 0.05f;
        rushTo(rushPoint, action);
        return;
    }
    // Far off on a straight way: stop within rushing distance, so the repeat rushes.
    action->range = d2 > minR && straight ? reach + maxR - 0.31f : reach - 0.31f;
    // With reach 3 and maxR 5, the far case stops 7.69 units from the target. The rush point is
    // 2.8 from it, so 4.89 remain, just under maxR.
    walkTo(target, action);
}

// Tests neither canUse nor the distance, which is left to the callers. The target may be null;
// skillData and its data may not.
void BattleFlow::actSkill(const std::shared_ptr<QOR_SkillListVO>& skillData,
                          engine::Vector2 startPoint, ThingPlayer* target, bool isAuto, bool) {
    QOR_BaseSkillVO& skill = *skillData->data;
    const std::int32_t skillId = skill.kid();
    auto vo = std::make_shared<QOR_AttackVO>();
    vo->attacker = attackerId();
    vo->target = target && target->data() ? target->data()->roleId : 0;
    vo->skillData = skillData;
    const float now = realNow();
    if (skill.isBaseSkill()) {
        if (_attackTime == -1 || now - _attackTime <= BASE_RESET_TIME) {
            // Prepares the step of the next basic attack, as this one took its own in _useSkill.
            // With a max_step of 3, step 3 becomes 4 and then 4 - 3 = 1.
            if (++_attack_step > skill.max_step()) _attack_step -= skill.max_step();
        } else {
            _attack_step = 1;
        }
    }
    std::int32_t degrees = 0;
    if (target == &_owner) {
        // There is no direction from a point to itself, so a skill on the owner keeps the present
        // facing.
        degrees = _owner.direction();
    } else if (target) {
        degrees = QOR_MapConfig::getDirectionByPoint(startPoint, target->currentPoint());
    }
    vo->angle = static_cast<float>(degrees) * 3.141593f / 180;
    const std::int32_t aoe = skill.aoeType();
    if (skillId == QOR_SkillConst::JUMP_SKILL) {
        ++_jumpCount;
        vo->targetPoint = jumpTargetPoint(skill.attackDis());
    } else if (aoe == QOR_SkillConst::AT_TARGET_POINT_CIRCULAR) {
        _owner.direction(degrees);
        // Uses the direction the owner holds after the turn. At 90 degrees with an attackDis of 4,
        // the point lies 4 units up the y axis from the start.
        const double a = _owner.direction() * std::numbers::pi / 180;
        vo->targetPoint = startPoint + engine::Vector2{static_cast<float>(std::cos(a)),
                                                       static_cast<float>(std::sin(a))} *
                                           skill.attackDis();
    } else if (target && aoe != QOR_SkillConst::AT_SELF_CIRCULAR) {
        vo->targetPoint = target->currentPoint();
    } else {
        vo->targetPoint = startPoint;
    }
    // Struck ids are searched here only when the server does not supply them. r includes the
    // owner's volume, and the range and fan searches add each candidate's own.
    if (skill.object_from_server() == 0) {
        const float r = skill.radius() + (_owner.data() ? _owner.data()->volume() : 0);
        const std::int32_t maxNum = skill.object_num();
        const auto faceTarget = [&] {
            _owner.direction(
                QOR_MapConfig::getDirectionByPoint(_owner.currentPoint(), vo->targetPoint));
        };
        // This shape is centred on the start point and works without a target. For the others a
        // missing target adds no ids.
        if (aoe == QOR_SkillConst::AT_SELF_CIRCULAR) {
            vo->targets = getAttacksByRange(startPoint, r, maxNum, isAuto, _attackTypes);
        } else if (!target) {
        } else if (aoe == QOR_SkillConst::AT_TARGET_CIRCULAR) {
            vo->targets =
                getAttacksByRange(target->currentPoint(), r, maxNum, isAuto, _attackTypes);
        } else if (aoe == QOR_SkillConst::AT_FAN) {
            // The turn has to come first, because the search uses the owner's direction. 45 is the
            // angle to either side, so the fan spans 90 degrees.
            faceTarget();
            vo->targets = getAttacksByFan(startPoint, _owner.direction(), r, 45, maxNum, isAuto,
                                          _attackTypes);
        } else if (aoe == QOR_SkillConst::AT_LINE) {
            faceTarget();
            vo->targets = getAttacksByLine(_owner, 1, 5, maxNum, isAuto, _attackTypes);
        } else {
            vo->targets = {vo->target};
        }
    }
    // One reading of the clock serves the spacing, afterPlay and the attack time, so they all
    // count from the same moment. Dropped requests never get here and do not delay the next one.
    _lastSendTime = now;
    beforePlay(*skillData, target);
    _owner.attack(vo);
    afterPlay(*skillData, now);
    setAttackTime(now, skillId, skillData->attack_step);
}

void BattleFlow::setAttackTime(float value, std::int32_t skillId, std::int32_t step) {
    _attackTime = value;
    if (const std::shared_ptr<QOR_SkillListVO> learned = skillEntry(skillId)) {
        learned->attack_step = step;
    }
    const std::shared_ptr<QOR_BaseSkillVO>& skill = QOR_BaseSkillVO::getBaseSkill(skillId);
    // An unknown skill counts as lasting one second.
    lastTime = nextAttackTime = skill ? skill->getActionTime(step) : 1;
    const bool canMove = skill && skill->can_move() == 1;
    if (!canMove) holdsInPlace();
    _owner.actionControl.setActionState(ActionSlot::STATE_FIGHT, canMove, true, false, false, false,
                                        canMove, -1);
    // Lets a second jump through after 0.1 seconds instead of queueing it for the whole action;
    // nextAttackTime keeps the full duration.
    if (skillId == QOR_SkillConst::JUMP_SKILL) lastTime = 0.1f;
    // The timer is added once. Attacks that follow while it runs only move the times it compares.
    if (!isRunning) {
        isRunning = true;
        fightTimers().add("onAttackTimer", 1, -1, attackTimer_, {}, -1);
    }
    if (_owner.data() && _owner.data()->fight_state == 0) {
        _owner.data()->fight_state = 1;
        // The qualified name calls UserPlayer's own setState, even if the owner's class overrides
        // it.
        _owner.UserPlayer::setState(false);
    }
}

void BattleFlow::onAttackTimer() {
    const bool moving = _owner.actionControl.isDoingAction(ActionSlot::STATE_JUMP);
    // Comes before the test below because endAction may play the queued skill. That renews
    // _attackTime, so isFighting holds again and the timer stays.
    if (nextAttackTime != -1 && realNow() >= _attackTime + nextAttackTime && !moving) endAction();
    if (isFighting() || _owner.actionControl.isDoingAction(ActionSlot::STATE_JUMP)) return;
    _owner.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
    fightTimers().remove(attackTimer_);
    // Cleared together with the removal, or the next setAttackTime would not add the timer again.
    isRunning = false;
}

// Calls _useSkill directly, as the queued id passed the checks of useSkill before it was stored.
// Target 0 leaves the aim to chooseTarget. The id is cleared even when _useSkill refuses it, so it
// is tried once.
void BattleFlow::endAction() {
    if (_nextSkill != 0) {
        _useSkill(_nextSkill, 0, false, true);
        _nextSkill = 0;
        return;
    }
    _owner.forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

// Does nothing unless the owner stands, walks or rushes, so an attack being played is left alone.
// The timer is not removed here: its next tick finds no running attack and, outside a jump, takes
// it off.
void BattleFlow::cancelFight() {
    const std::int32_t action = _owner.curAction();
    if (action != QOR_ActionConst::STAND && action != QOR_ActionConst::WALK &&
        action != QOR_ActionConst::RUSH)
        return;
    _owner.forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    lastTime = 0;
    _nextSkill = 0;
    _owner.actionControl.disableActionState(ActionSlot::STATE_FIGHT);
}

std::vector<std::int64_t> BattleFlow::getAttacksByRange(engine::Vector2 target, float dis,
                                                        std::int32_t maxNum, bool isAuto,
                                                        const std::vector<std::int32_t>& incl) {
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        // The distance is cut to whole units, which favours the attacker: 5.9 counts as 5 and is
        // struck with a dis of 4.5 and a volume of 0.5.
        const auto d = static_cast<float>(
            truncToInt(engine::Vector2::distance(target, living.currentPoint())));
        return d <= record.volume() + dis;
    });
}

std::vector<std::int64_t> BattleFlow::getAttacksByFan(engine::Vector2 curPoint, std::int32_t dir,
                                                      float dis, float angle, std::int32_t maxNum,
                                                      bool isAuto,
                                                      const std::vector<std::int32_t>& incl) {
    const double radians = dir * std::numbers::pi / 180;
    // The facing is held in whole thousandths, which the division by 1000 below undoes.
    const std::int32_t c = truncToInt(std::cos(radians) * 1000);
    const std::int32_t s = truncToInt(std::sin(radians) * 1000);
    const double cosA = std::cos(angle * std::numbers::pi / 180);
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData& record) {
        const double reach = record.volume() + dis;
        const std::int32_t dx = truncToInt(living.currentPoint().x - curPoint.x);
        const std::int32_t dy = truncToInt(living.currentPoint().y - curPoint.y);
        const double sqr = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        if (!(sqr < reach * reach)) return false;
        // dx and dy are whole numbers, so this means both are 0. Such a candidate is struck
        // whatever the facing, and the division by a zero length is avoided.
        if (sqr < 0.8) return true;
        // Compares the cosine of the angle off the facing. Facing 0 degrees with an angle of 45,
        // an offset of (3, 2) gives 3 / 3.61 = 0.83, above 0.71, and is struck; (3, 4) gives 0.6
        // and is not.
        return (static_cast<double>(c) * dx + static_cast<double>(s) * dy) / 1000 /
                   std::sqrt(sqr) >=
               cosA;
    });
}

std::vector<std::int64_t> BattleFlow::getAttacksByLine(const ThingPlayer& player, float width,
                                                       float height, std::int32_t maxNum,
                                                       bool isAuto,
                                                       const std::vector<std::int32_t>& incl) {
    const double radians = player.direction() * std::numbers::pi / 180;
    const engine::Vector2 u{static_cast<float>(std::cos(radians)),
                            static_cast<float>(std::sin(radians))};
    return search(maxNum, isAuto, incl, [&](AnimalPlayer& living, AnData&) {
        const engine::Vector2 v = living.currentPoint() - player.currentPoint();
        // d is the part of the offset along the facing, and across the part beside it. Facing 0
        // degrees, an offset of (1, 2) gives d = 1 and across = 2, which a width of 1 and a height
        // of 5 accept.
        const float d = engine::Vector2::dot(v, u);
        if (d > width) return false;
        // Rounding can make the square slightly negative on the line itself.
        const float across = std::sqrt(std::max(0.0f, v.sqrMagnitude() - d * d));
        return across <= height / 2;
    });
}
