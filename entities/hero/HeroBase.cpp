/*
 * Turns requests to walk, jump or rush into movement with one pending arrive action. A walk goes
 * from moveTo, which settles locks, waiting and areas, to doMove, which finds the path and starts
 * walking. Jumps and rushes store their action in the same _actionVo slot, so a newer move
 * replaces the action of an older one. While _lastSendPoint is set, new paths and stops lead
 * through it first. Map state changes are compared with the stored current states and become mount
 * changes through the subclass's SetMountId2Server.
 */
#include "entities/hero/HeroBase.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/time/Time.h"
#include "entities/core/RideState.h"
#include "entities/hero/AreaRoute.h"
#include "entities/hero/EntityWalkAction.h"
#include "entities/records/ThingData.h"
#include "world/Cell.h"
#include "world/MapUtil.h"

namespace {

// Nearer than this to the target a walk does not start: the walker is there.
constexpr float kArrivedDistance = 0.01f;
// A walk stopped short of its last announced point goes on to it from this far.
constexpr float kKeepWalkingDistance = 5;
constexpr std::int32_t kFirstJumpStep = 4;
constexpr std::int32_t kLastJumpStep = 6;

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

QOR_FrameTimer& timers() {
    return *QOR_FrameTimerManager::getInstance("default");
}

bool isNoPoint(engine::Vector2 p) {
    return p.x == HeroBase::kNoPoint.x && p.y == HeroBase::kNoPoint.y;
}

}  // namespace

HeroBase::HeroBase() = default;

HeroBase::~HeroBase() {
    // The retry delegate is bound to this object, so a timer left behind would call into a
    // destroyed walker.
    timers().remove(moveRetry_);
}

void HeroBase::frameScript() {
    UserPlayer::frameScript();
    CheckJumpOverStep();
}

void HeroBase::animalMove() {
    if (GlobalVar::isMapLoading) {
        // Stopping with isNow set forgets _lastSendPoint, so the walker halts here instead of
        // going on to that point.
        stopMove(true, false);
        return;
    }
    UserPlayer::animalMove();
}

void HeroBase::moveTo(const ThingPlayer* target, ArriveAction actionVo) {
    if (!target || !target->data()) return;
    moveTo(target->currentPoint(),
           entityWalkAction(*target->data(), basicAttackSkill(), std::move(actionVo)));
}

void HeroBase::moveTo(engine::Vector2 target, ArriveAction actionVo) {
    // A new request replaces the waiting one. This must come before waitForMove, which may keep
    // this walk for a retry.
    ClearMoveChaChe();
    // A global lock drops the request: waitForMove is not even asked then, so nothing is kept for
    // later.
    if (GlobalVar::lockMove() || waitForMove(target, actionVo)) return;
    if (!MapUtil::getCellByPos(target)) return;
    // If the planner returns a leg, this walk goes to the leg's point and carries the leg's
    // action; otherwise it heads straight for the target.
    if (std::optional<AreaRoute::Leg> leg = AreaRoute::plan(currentPoint(), target, actionVo)) {
        doMove(leg->point, std::move(leg->action));
    } else {
        doMove(target, std::move(actionVo));
    }
}

void HeroBase::doMove(engine::Vector2 t, ArriveAction actionVo) {
    const engine::Vector2 from = currentPoint();
    // The action is installed before arriveTarget, since arrival is handled at once, inside this
    // call.
    if (engine::Vector2::distance(from, t) < kArrivedDistance) {
        _actionVo = std::move(actionVo);
        arriveTarget();
        return;
    }
    std::vector<engine::Vector2> path;
    // The first path point is dropped below, so a path needs at least two. Without one, the
    // pending action of an earlier move is left alone here.
    if (MapUtil::gotoPoint(from, t, path) && path.size() > 1) {
        _actionVo = std::move(actionVo);
        path.erase(path.begin());
        // The server was told the walker heads there; it goes there first.
        if (!isNoPoint(_lastSendPoint)) path.insert(path.begin(), _lastSendPoint);
        walking(std::move(path));
        return;
    }
    noPathTo(from, t);
}

void HeroBase::OnCheckMoveChache() {
    // The action is passed by value, so it survives moveTo clearing moveArriveActionVo as its
    // first step.
    moveTo(moveTarget, moveArriveActionVo);
}

void HeroBase::ClearMoveChaChe() {
    moveArriveActionVo = nullptr;
    timers().remove(moveRetry_);
}

// Moves a cursor along walkPath and spends moveLen on each stretch, leaving the path itself
// unchanged. With moveLen 5 and stretches of 3 and 4, the first point is taken whole, 2 remain,
// and the last point lies 2/4 of the way along the second stretch. An empty path or a length of 0
// gives no points and isEnd false.
QOR_BlockPlayerMove HeroBase::getPathByLen(float moveLen) {
    QOR_BlockPlayerMove result;
    engine::Vector2 cursor = currentPoint();
    engine::Vector2 previous;
    std::size_t index = 0;
    while (moveLen > 0 && index < walkPath.size()) {
        const engine::Vector2 p = walkPath[index];
        const float d = engine::Vector2::distance(cursor, p);
        // Tested from the cursor before the next point is added, so the look-ahead stops where the
        // pending action's range would end the walk.
        if (checkArriveTarget(walkPath, cursor, static_cast<std::int32_t>(index))) {
            result.isEnd = true;
            result.lsatX = previous.x;
            result.lsatY = previous.y;
            return result;
        }
        // The loop condition keeps moveLen above 0, so d cannot be 0 in the division.
        if (d >= moveLen) {
            const engine::Vector2 at = cursor + (p - cursor) * (moveLen / d);
            result.pointArr.push_back(at);
            result.lsatX = at.x;
            result.lsatY = at.y;
            return result;
        }
        result.pointArr.push_back(p);
        cursor = p;
        previous = p;
        moveLen -= d;
        if (++index == walkPath.size()) {
            result.isEnd = true;
            result.lsatX = p.x;
            result.lsatY = p.y;
        }
    }
    return result;
}

bool HeroBase::checkArriveTarget(const std::vector<engine::Vector2>& arr,
                                 engine::Vector2 checkPoint, std::int32_t index) {
    return AreaRoute::inReach(_actionVo.get(), arr, checkPoint, index);
}

ArriveAction HeroBase::takeAction() {
    _lastSendPoint = kNoPoint;
    ArriveAction action = std::move(_actionVo);
    _actionVo = nullptr;
    return action;
}

void HeroBase::stopMove(bool isNow, bool remote) {
    // With isNow the stop is immediate. Otherwise a walker 6 units from the last announced point
    // swaps its path for that single point, while one 4 units away stops where it is.
    if (isNow) _lastSendPoint = kNoPoint;
    if (isNoPoint(_lastSendPoint) ||
        engine::Vector2::distance(_lastSendPoint, currentPoint()) < kKeepWalkingDistance) {
        UserPlayer::stopMove(isNow, remote);
    } else {
        walkPath.assign(1, _lastSendPoint);
    }
}

bool HeroBase::isMoveLimit() const {
    // The test for 0 keeps the first two seconds after startup from counting as a stop command.
    return stopMoveTime != 0 && realTime() - stopMoveTime < kStopMoveLock;
}

void HeroBase::JumpOver(float endX, float endY, ArriveAction actionVo) {
    _actionVo = std::move(actionVo);
    // The step is saved before it advances: the first jump plays 4 and leaves 5, and after 6 the
    // chain wraps to 4.
    const std::int32_t played = _jumpOverStep;
    _jumpOverStep = _jumpOverStep >= kLastJumpStep ? kFirstJumpStep : _jumpOverStep + 1;
    _jumpOverStepTimer = realTime();
    jumpOver(endX, endY, played);
}

void HeroBase::CheckJumpOverStep() {
    const std::shared_ptr<QOR_BaseSkillVO>& jump =
        QOR_BaseSkillVO::getBaseSkill(QOR_SkillConst::JUMP_SKILL);
    const float actionTime = jump ? jump->getActionTime(_jumpOverStep) : 0;
    const float now = realTime();
    // With an action time of 0.8 s the chain lapses after 1.8 s; without the skill, after 1 s.
    // Restamping the timer spaces out the resets of an idle walker.
    if (now <= _jumpOverStepTimer + actionTime + 1) return;
    _jumpOverStepTimer = now;
    _jumpOverStep = kFirstJumpStep;
}

engine::Vector2 HeroBase::getJumpTargetPoint(float rang) const {
    // The direction is in degrees; cos and sin need radians.
    const double angle = direction() * std::numbers::pi / 180;
    const engine::Vector2 ahead{static_cast<float>(std::cos(angle)),
                                static_cast<float>(std::sin(angle))};
    const engine::Vector2 from = currentPoint();
    // No cell a quarter unit ahead means there is no ground right in front. The longer search also
    // requires that the normal one moved less than 0.05 units.
    const Cell* front = MapUtil::getCellByPos(from + ahead * 0.25f);
    engine::Vector2 point = MapUtil::getJumpPoint(from, from + ahead * rang, false);
    // A wall or gap right in front: look twice as far for the ground beyond it.
    if (!front && engine::Vector2::distance(point, from) < 0.05f)
        point = MapUtil::getJumpPoint(from, from + ahead * (2 * rang), true);
    return point;
}

// The fight state goes into the record before the states are applied again. The action is stored
// before the rush starts, because OnCompleteRushing hands over to arriveTarget.
void HeroBase::rushTo(engine::Vector2 target, ArriveAction actionVo) {
    if (_data) _data->fight_state = 1;
    UserPlayer::setState(false);
    _actionVo = std::move(actionVo);
    Rush(target, QOR_ActionConst::RUSH);
}

void HeroBase::OnCompleteRushing() {
    // The base finishes the rush first, as the arrive action may start another move.
    UserPlayer::OnCompleteRushing();
    arriveTarget();
}

void HeroBase::cancelCollect() {
    actionControl.disableActionState(ActionSlot::STATE_COLLECT);
    MsgUtil::callFunc("HIDE_SCH_PANEL");
}

void HeroBase::cancelJumpAndRushActions() {
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
}

// Handles one kind of change per call, in the order swim, force, then fight and jump. If a walker
// enters water and a fight together, the swim change alone picks the mount, yet all four states
// are stored.
void HeroBase::setState(std::int32_t fight_state, std::int32_t map_jump_state,
                        std::int32_t map_force_state, std::int32_t map_swim_state, bool force) {
    if (loadState != 2 || !stateCanChange) return;
    if (!force && fight_state == curFightState && map_jump_state == curMapJumpState &&
        map_force_state == curMapForcetate && map_swim_state == curSwimState)
        return;
    // A dead walker is dismounted without storing the states, so the same change still counts as
    // new on a later call.
    if (_data && _data->isDead()) {
        SetMountId2Server(0);
        return;
    }
    // Runs before each mount change below, so an unforced call with the same states made during
    // that change returns early.
    auto store = [&] {
        curFightState = fight_state;
        curMapJumpState = map_jump_state;
        curMapForcetate = map_force_state;
        curSwimState = map_swim_state;
    };
    // A mounted rider takes its flying sword to fight, jump or fly; -1 keeps the mount.
    auto swordRule = [&] {
        store();
        if (GlobalVar::swordId == 0) {
            SetMountId2Server(0);
        } else if (GlobalVar::swordId != -1) {
            SetMountId2Server(GlobalVar::swordId);
        }
    };
    if (map_swim_state != curSwimState) {
        store();
        // Ride 1 belongs to swimming; leaving the water dismounts.
        SetMountId2Server(map_swim_state == 1 ? 1 : 0);
        return;
    }
    if (map_force_state != curMapForcetate) {
        if (map_force_state == 1) {
            swordRule();
        } else {
            // Ending a flight keeps whatever mount the walker is on.
            store();
        }
        return;
    }
    // Both flags need the old states, so they are worked out before store overwrites them. Staying
    // in a fight, 1 to 1, is no entry.
    const bool entersFight = fight_state == 1 && curFightState != 1;
    const bool entersJump = map_jump_state == 1 && curMapJumpState != 1;
    const RideState ride = getRideState();
    // A fight ends a seat, while a jump alone falls through to the last branch and keeps it.
    if (entersFight && ride == RideState::Sit) {
        store();
        SetMountId2Server(0);
    } else if ((entersFight || entersJump) && ride == RideState::Mount) {
        swordRule();
    } else {
        store();
    }
}

// The record's flag changes even when its state is 2; that state just skips applying the states
// again. Ending a flight writes the flag and nothing more.
void HeroBase::setFlyMountState(bool value) {
    if (!_data) return;
    _data->map_force_state = value ? 1 : 0;
    if (_data->state() == 2) return;
    if (value) UserPlayer::setState(false);
}
