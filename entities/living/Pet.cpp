/*
 * Walks a pet after its master, one decision per frame. frameScript first ends a finished attack
 * and stops if moving is barred; followStep then picks, in this order, teleporting, following,
 * standing or strolling, according to the distance to the target. targetPoint holds the stroll
 * target, curState tells getRunDis which range applies, and _standState with _standStateTime
 * measures the pause before a stroll. An attack blocks movement through actionControl until
 * _attackEndTime.
 */
#include "entities/living/Pet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "entities/records/AnData.h"
#include "entities/records/PetData.h"
#include "entities/records/QOR_WingData.h"
#include "world/QOR_MapConfig.h"

namespace {

constexpr float kTwoPi = 6.28f;
constexpr engine::Vector2 kNoTarget{-1, -1};

// Negative stamps down to -1 (with rounding slack) mean "none".
bool isUnset(double stamp) {
    return stamp < 0 && stamp >= -1.0001;
}

// One coordinate in the unset range is enough to void the point: (-0.5, 3) counts as no target,
// while (0, 3) is a target.
bool hasPoint(engine::Vector2 point) {
    return !isUnset(point.x) && !isUnset(point.y);
}

}  // namespace

Pet::Pet(float minRang, float maxRang)
    : rang1(minRang), rang12(2 * minRang), rang2(maxRang), rang22(2 * maxRang) {}

PetData* Pet::petData() const {
    return dynamic_cast<PetData*>(_data.get());
}

void Pet::initData(std::shared_ptr<ThingData> value) {
    Follower::initData(std::move(value));
    const AnData* record = dynamic_cast<AnData*>(_data.get());
    if (!record) return;
    // Taken once: later speed changes of the record do not reach a pet.
    norSpeed = static_cast<std::int32_t>(record->spd() * BASE_SPEED);
    // Must equal norSpeed or accSpeed, because getSpeed switches only from one of these two
    // values. A spd of 2 gives 14 and 28.
    curSpeed = norSpeed;
    accSpeed = static_cast<std::int32_t>(record->spd() * kFastFactor);
}

void Pet::frameScript() {
    Follower::frameScript();
    if (!isUnset(_attackEndTime) && engine::Time::time() >= _attackEndTime) {
        actionControl.disableActionState(ActionSlot::STATE_FIGHT);
        _attackEndTime = -1;
    }
    if (!actionControl.getCanDoAction(ActionStateType::eMove)) {
        // Being held up ends the standing period, so a full new pause is drawn once the pet may
        // move again.
        _standState = false;
        return;
    }
    followStep();
}

void Pet::followStep() {
    const std::shared_ptr<ThingPlayer> target = getFollowTarget();
    if (!target) return;
    const engine::Vector2 masterPoint = target->currentPoint();
    const float dis = engine::Vector2::distance(_currentPoint, masterPoint);
    if (dis > TeleportingDis) {
        // Drawn within reach at once, so the pet does not hop about far from its master.
        targetPoint = spotAround(masterPoint, TeleportingDis);
        setPosPoint(targetPoint.x, targetPoint.y);
        return;
    }
    if (dis > getRunDis()) {
        moveToPoint(dis, masterPoint);
        // Following the master cancels a stroll, so the pet does not return to an old spot after
        // catching up.
        targetPoint = kNoTarget;
        return;
    }
    if (!hasPoint(targetPoint)) {
        // _standState is checked too because _standStateTime is only meaningful after
        // setStandState has drawn it; on the first standing frame the pet falls through and starts
        // the pause.
        if (_standState && engine::Time::time() > _standStateTime) {
            targetPoint = spotAround(masterPoint, std::numeric_limits<float>::infinity());
            return;
        }
        forceUpdate(0, false, -1, 0, false);
        curState = 0;
        setStandState(true);
        return;
    }
    moveToPoint(dis, targetPoint);
    if (engine::Vector2::distance(_currentPoint, targetPoint) < kStrollEnd) targetPoint = kNoTarget;
}

// With rang1 at 2 and maxRadius at 10 the radius is drawn from -10 to 2; with an infinite
// maxRadius it is drawn from -48 to 2.
engine::Vector2 Pet::spotAround(engine::Vector2 center, float maxRadius) const {
    const float angle = engine::Random::range(0.0f, kTwoPi);
    // The radius runs from rang1 - 50 to rang1; a negative one lies on the opposite side.
    // Limiting it draws from the same spread as redrawing until the spot is within reach.
    const float low = std::max(rang1 - kSpotSpread, -maxRadius);
    const float high = std::min(rang1, maxRadius);
    const float radius = engine::Random::range(low, high);
    return {center.x + radius * std::sin(angle), center.y + radius * std::cos(angle)};
}

void Pet::moveToPoint(float dis, engine::Vector2 point) {
    const engine::Vector2 way = point - _currentPoint;
    const float length = way.magnitude();
    direction(QOR_MapConfig::getDirectionByPoint(_currentPoint, point));
    // Speeds are in hundredths, so 14 moves the pet 0.14 units in a frame.
    const float step = static_cast<float>(getSpeed(dis)) * 0.01f;
    // A zero length would divide by zero; the position then stays, but the moving action and state
    // are still set.
    if (length > 0) {
        const engine::Vector2 next = _currentPoint + way * (step / length);
        setPosPoint(next.x, next.y);
    }
    forceUpdate(1, false, -1, 0, false);
    curState = 1;
    _standState = false;
}

// With rang1 at 2 and rang2 at 5 the pet turns fast at a distance of 10 and stays fast until it is
// within 4. In between it keeps the speed it has.
std::int32_t Pet::getSpeed(float dis) {
    if (curSpeed == accSpeed) {
        if (!(dis > rang12)) curSpeed = norSpeed;
    } else if (curSpeed == norSpeed) {
        if (dis >= rang22) curSpeed = accSpeed;
    }
    return curSpeed;
}

void Pet::setStandState(bool value) {
    // Only the change from moving to standing draws a new time. followStep calls this on each
    // standing frame, and drawing again each time would put the stroll off without end.
    if (!_standState && value) {
        _standStateTime = engine::Time::time() + engine::Random::range(kPauseMin, kPauseMax);
    }
    _standState = value;
}

void Pet::attack(const std::shared_ptr<QOR_AttackVO>& vo) {
    Follower::attack(vo);
    // Without skill data the attack lasts 0 seconds, and the next frameScript lifts the fight
    // state again.
    float actionTime = 0;
    if (vo && vo->skillData && vo->skillData->data) {
        actionTime = vo->skillData->data->getActionTime(vo->skillData->attack_step);
    }
    _attackEndTime = engine::Time::time() + actionTime;
    // Only fighting is allowed meanwhile: the pet stands still while it attacks.
    actionControl.setActionState(ActionSlot::STATE_FIGHT, false, true, false, false, false, false,
                                 -1);
}

void Pet::UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId) {
    PetData* record = petData();
    if (!record) return;
    const auto id = static_cast<std::int32_t>(displayId);
    if (cmd == S2CUpdateDescCmd::FeiPan) {
        engine::Log::info("武侠飞盘变更:" + std::to_string(displayId));
        // Cleared here as well because updateMount returns before its own clearing when the new
        // ride state is neither Mount nor Sword.
        clearMount();
        record->UpdateDisplay(cmd, displayId);
        updateMount();
    } else if (cmd == S2CUpdateDescCmd::BeiShi) {
        if (id != 0) record->UpdateDisplay(cmd, displayId);
        updateWing();
        engine::Log::info("武侠背饰变更:" + std::to_string(displayId));
    }
}
