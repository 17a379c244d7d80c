/*
 * Drives the local hero: it walks along a path or follows the joystick, reports the movement to
 * the server, and ties the hero's actions to sounds, camera, effects and scripts. Path walking
 * (animalMove) and the joystick (joyRun) share one send time, which spaces their move packets, and
 * one announced point, by which the joystick notices a walk it has to end first. Arrival sends the
 * stop position and then runs the stored arrive action. Many overrides wrap the base class step,
 * and whether their own work comes before or after it matters.
 */
#include "entities/RolePlayer.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_MathUtil.h"
#include "data/CommonConfig.h"
#include "data/JsonUtil.h"
#include "data/PackConfig.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/ThingData.h"
#include "net/Clt2LogicProtocol.h"
#include "net/NetStreamWriter.h"
#include "net/NetStreamWriterPool.h"
#include "script/UIInterface.h"
#include "ui/QOR_WinParam.h"
#include "world/AudioManager.h"
#include "world/CameraControl.h"
#include "world/Cell.h"
#include "world/GameWorld.h"
#include "world/MapUtil.h"
#include "world/QOR_AudioVo.h"
#include "world/QOR_MapConfig.h"

namespace {

// Never destroyed: an entity left here at exit must not outlive the timers it unregisters from.
std::shared_ptr<RolePlayer>& heroSlot() {
    static auto* slot = new std::shared_ptr<RolePlayer>();
    return *slot;
}

// Seconds of real time between move packets, since it is compared with realTime() and not with
// game time.
constexpr double kSendInterval = 0.15;
// The joystick interrupts a click-to-move walk whose announced point is farther than this.
constexpr float kWalkInterruptDistance = 0.1f;
constexpr int kJoyLookAheadSteps = 3;
// Game seconds after a portal transfer during which the joystick is ignored.
constexpr double kJoyAfterTransfer = 1;
// Has to hold every name that getMoveSound() can return, because stopMoveSound() goes through this
// list. A sound missing here would play on after the hero stops.
constexpr const char* kMoveSounds[] = {"yidong_1", "yidong_4", "yidong_3", "dongzuo_youyong"};

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

QOR_FrameTimer& timers() {
    return *QOR_FrameTimerManager::getInstance("default");
}

// The scene id comes first in some packets and last in others, so a caller fills one of the two
// optional slots. reqSendErrorPos() writes scene, x, y, while reqStopMove() writes x, y, scene.
void sendRaw(Clt2LogicProtocol id, std::initializer_list<std::int32_t> ints,
             std::optional<std::uint32_t> sceneFirst, std::optional<std::uint32_t> sceneLast) {
    std::unique_ptr<NetStreamWriter> writer =
        NetStreamWriterPool::Get(static_cast<std::uint16_t>(id));
    if (sceneFirst) writer->WriteUInt(*sceneFirst);
    for (std::int32_t value : ints) writer->WriteInt(value);
    if (sceneLast) writer->WriteUInt(*sceneLast);
    NetStreamWriter::SendToRaw(std::move(writer));
}

std::uint32_t wireScene() {
    return static_cast<std::uint32_t>(GlobalVar::sceneId);
}

}  // namespace

RolePlayer* RolePlayer::hero() {
    return heroSlot().get();
}

std::shared_ptr<RolePlayer> RolePlayer::heroPtr() {
    return heroSlot();
}

void RolePlayer::setHero(std::shared_ptr<RolePlayer> player) {
    heroSlot() = std::move(player);
}

RolePlayer::RolePlayer() : fightControl(std::make_unique<FightControl>(*this)) {}

RolePlayer::~RolePlayer() {
    // Repeated here for a hero destroyed without dispose(), so that the timer cannot fire for an
    // object that is gone.
    RemoveSitTimer();
}

void RolePlayer::dispose() {
    RemoveSitTimer();
    ClearMoveChaChe();
    UserPlayer::dispose();
}

void RolePlayer::ResetTimerToSit() {
    if (!_data || _data->lvl() < PlayerData::getSitLv()) return;
    // Removing the timer first restarts the countdown, where adding alone could leave two running.
    // A hero below the sitting level returns earlier and gets no timer.
    timers().remove(sitTimer_);
    timers().add("onResetSit", 1000, 1, sitTimer_, {}, -1);
}

void RolePlayer::RemoveSitTimer() {
    timers().remove(sitTimer_);
}

bool RolePlayer::moveLocked() const {
    return !actionControl.getCanDoAction(ActionStateType::eMove) || isMoveLimit();
}

// True means that the move cannot start now and has been dealt with here, so the caller must not
// start it. False means the hero is free to move, and nothing has been changed.
bool RolePlayer::waitForMove(engine::Vector2 target, const ArriveAction& actionVo) {
    if (!moveLocked()) return false;
    HookControl& hook = HookControl::Instance();
    hook.stopWalk(true);
    const std::int32_t collect = hook.GetCollectState();
    // During the automatic battle the target is dropped unless the collect state is 1 to 3. State
    // 0 while hooking returns here with nothing saved; state 2, or no hooking at all, saves the
    // target and its action for the retry timer below.
    if (GlobalVar::hooking && (collect < 1 || collect > 3)) {
        hook.resetHookTime(-0.3f);
        return true;
    }
    moveTarget = target;
    moveArriveActionVo = actionVo;
    timers().add("OnCheckMoveChache", kMoveRetryTicks, 0, moveRetry_, {}, -1);
    return true;
}

void RolePlayer::noPathTo(engine::Vector2 from, engine::Vector2 t) {
    // A target within kErrorPosDistance of the hero is not reported, even though no path leads
    // there.
    if (engine::Vector2::distance(from, t) > kErrorPosDistance) reqSendErrorPos(from);
}

const QOR_SkillListVO* RolePlayer::basicAttackSkill() const {
    return QOR_SkillDataCenter::instance().getSkillData(PlayerData::getInstance().baseSkill());
}

void RolePlayer::animalMove() {
    HeroBase::animalMove();
    // Read after the base step, so a walk that ended in that step announces nothing more.
    if (GlobalVar::isMapLoading || !actionControl.isDoingAction(ActionSlot::STATE_MOVE)) return;
    updateMoveSound();
    const float now = realTime();
    // Limits the packets and the script message, not the movement itself. With a frame every 0.02
    // s, about every eighth frame gets through.
    if (now - _lastSendPathTime >= kSendInterval) {
        _lastSendPathTime = now;
        const std::shared_ptr<AnData> record = anData();
        const double speed = record ? record->actSpeed() : 0;
        const QOR_BlockPlayerMove ahead =
            getPathByLen(static_cast<float>(speed * SEND_PATH_LEN * SEND_SCALE));
        // Nothing announced, nothing to head for later.
        const bool announced = !ahead.isEnd && !ahead.pointArr.empty();
        _lastSendPoint = announced ? engine::Vector2{ahead.lsatX, ahead.lsatY} : kNoPoint;
        // On the last stretch isEnd is set, so no point is remembered above, but the first path
        // point is still sent to the server.
        if (!ahead.pointArr.empty()) {
            const engine::Vector2 first = ahead.pointArr.front();
            reqStartMove(_data->px, _data->py, first.x, first.y);
        }
        MsgUtil::dispatchToLua(
            {engine::Value("PLAYER_MOVE"), engine::Value(_data->px), engine::Value(_data->py)});
    }
    HookControl::Instance().resetControlTime(-1);
}

void RolePlayer::arriveTarget() {
    // The stop packet goes out before the arrive action runs, so a request sent by that action
    // reaches the server after the hero's final position.
    reqStopMove(_data ? _data->px : 0, _data ? _data->py : 0);
    onArriveTarget();
}

void RolePlayer::onArriveTarget() {
    // The local holds the action while it runs, so the action may start a new walk with another
    // arrive action in the meantime.
    if (const ArriveAction action = takeAction()) action->exce(*this);
}

void RolePlayer::stopMove(bool isNow, bool remote) {
    HeroBase::stopMove(isNow, remote);
    // The hook's walk is ended only when no arrive action is pending after the base step. A caller
    // that wants it ended for certain clears _actionVo first, as joyRun() does.
    if (!_actionVo) HookControl::Instance().stopWalk(true);
    stopMoveSound();
}

void RolePlayer::reqStartMove(float sx, float sy, float dx, float dy) {
    const std::int32_t x0 = FightControl::wirePosition(sx);
    const std::int32_t y0 = FightControl::wirePosition(sy);
    const std::int32_t x1 = FightControl::wirePosition(dx);
    const std::int32_t y1 = FightControl::wirePosition(dy);
    // Compared after the conversion to wire integers, so a move too small to show in the packet is
    // not sent.
    if (x0 == x1 && y0 == y1) return;
    sendRaw(Clt2LogicProtocol::eMoveBegin, {x0, y0, x1, y1}, std::nullopt, wireScene());
}

void RolePlayer::reqStopMove(float dx, float dy) {
    sendRaw(Clt2LogicProtocol::eMoveEnd,
            {FightControl::wirePosition(dx), FightControl::wirePosition(dy)}, std::nullopt,
            wireScene());
}

void RolePlayer::reqSendErrorPos(engine::Vector2 currentPoint) {
    sendRaw(
        Clt2LogicProtocol::eErrorPos,
        {FightControl::wirePosition(currentPoint.x), FightControl::wirePosition(currentPoint.y)},
        wireScene(), std::nullopt);
}

void RolePlayer::sendCurPointToServer(engine::Vector2, bool isEnd) {
    const float now = realTime();
    // Sends nothing and only moves the shared send time, which delays the next move packet by up
    // to kSendInterval. An end point stamps the time even inside the interval.
    if (isEnd || now - _lastSendPathTime >= kSendInterval) _lastSendPathTime = now;
}

void RolePlayer::setPosPoint(float px, float py) {
    UserPlayer::setPosPoint(px, py);
    if (CameraControl* camera = CameraControl::Instance()) {
        // currentPoint() has to give the new position, so the base call must come first. The
        // camera can be missing, and the exit check below runs regardless.
        const engine::Vector2 at = currentPoint() + GlobalVar::cameraLookAtOffset;
        camera->lookAt(at.x, at.y);
    }
    MsgUtil::callFunc("CheckEixt");
}

void RolePlayer::OnChangeMap() {
    actionControl.disableActionState(ActionSlot::STATE_COLLECT);
    const PackConfig::Row row =
        PackConfig::getSceneConfig(std::to_string(GameWorld::GetCurSceneId()));
    // In a scene of map type 1 the pending action runs as if the hero had arrived. In other
    // scenes, or when the scene has no row, it is dropped so that it cannot run at some later
    // arrival.
    if (row && JsonUtil::getInt(row.get(), "maptype") == 1) {
        onArriveTarget();
    } else {
        _actionVo = nullptr;
    }
}

void RolePlayer::reqGotoScene(std::int32_t sceneId, float posX, float posY) {
    LuaManager::instance().playLua(
        {}, "ActorFunc.GotoScene",
        {engine::Value(sceneId), engine::Value(posX), engine::Value(posY)});
}

std::string RolePlayer::getMoveSound() const {
    // There is no default label, so a compiler can warn when a new ride state lacks a sound; the
    // return after the switch covers values outside the enum.
    switch (getRideState()) {
        case RideState::None:
            return "yidong_3";
        case RideState::Mount:
            return "yidong_4";
        case RideState::Sword:
            return "yidong_1";
        case RideState::Swim:
        case RideState::Sit:
            return "dongzuo_youyong";
    }
    return "yidong_3";
}

void RolePlayer::updateMoveSound() {
    std::string sound = getMoveSound();
    // This runs on each moving tick, so without the check the sound would start over every time.
    if (lastMoveSoundStr == sound) return;
    stopMoveSound();
    lastMoveSoundStr = sound;
    AudioManager::play(sound);
}

void RolePlayer::stopMoveSound() {
    // Stops each possible sound and not just the last one, then forgets the name so that the next
    // updateMoveSound() plays again even if the ride state is the same.
    for (const char* sound : kMoveSounds) {
        AudioManager::stop(QOR_AudioVo(sound).player_id(), sound, false);
    }
    lastMoveSoundStr.reset();
}

// Keeps a step inside the walkable cell that holds its start. A side with no neighbouring cell is
// a wall, and a target beyond it is moved back onto the wall's line, which keeps the part of the
// step along the wall. Only the first wall crossed is corrected, so the callers check the result
// against the map again.
engine::Vector2 RolePlayer::slideAlongWall(const engine::Vector2& from, engine::Vector2 to) {
    const Cell* cell = MapUtil::getCellByPos(from);
    if (!cell) return to;
    // Cell corners are stored in units a hundred times finer than entity positions: 250 there is
    // 2.5 here.
    const engine::Vector2 corners[] = {cell->pointA() * 0.01f, cell->pointB() * 0.01f,
                                       cell->pointC() * 0.01f};
    for (int side = 0; side < 3; ++side) {
        if (MapUtil::mapData->namesCell(cell->links()[static_cast<std::size_t>(side)])) continue;
        const engine::Vector2 start = corners[side];
        const engine::Vector2 normal = QOR_MathUtil::getLineNormal(start, corners[(side + 1) % 3]);
        const float depth = engine::Vector2::dot(normal, to - start);
        // A negative depth lies behind the wall. With the wall through (0, 0), the normal (0, 1)
        // and a target of (3, -2), the depth is -2 and the result is (3, 0).
        if (depth < 0) return to - normal * depth;
    }
    return to;
}

void RolePlayer::joyRun(float x, float y) {
    if (engine::Time::time() - PlayerData::getInstance().changeSceneTime < kJoyAfterTransfer ||
        isMoveLimit() || GlobalVar::isMapLoading)
        return;
    // A stick at zero means it was released. The stand pose, the time stamp and the sound stop
    // happen once, because the last stick values are zeroed afterwards; later zero calls only
    // clear the joystick state.
    if (x == 0 && y == 0) {
        actionControl.disableActionState(ActionSlot::STATE_JOY_MOVE);
        if (last_touchKey_x != 0 || last_touchKey_y != 0) {
            if (actionControl.getCanDoAction(ActionStateType::eChangeAction))
                forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
            _lastSendPathTime = realTime();
            stopMoveSound();
        }
        last_touchKey_x = 0;
        last_touchKey_y = 0;
        return;
    }
    HookControl& hook = HookControl::Instance();
    hook.Stop();
    hook.resetControlTime(-1);
    hook.stopWalk(true);
    const engine::Vector2 from = currentPoint();
    if (_lastSendPoint.x != -1 && _lastSendPoint.y != -1 &&
        engine::Vector2::distance(_lastSendPoint, from) > kWalkInterruptDistance) {
        // This tick only ends the click-to-move walk, and the stick moves the hero on a later one.
        // The action is cleared first, or stopMove() would find it still pending.
        _actionVo = nullptr;
        stopMove(true, false);
        return;
    }
    AppFacade::getInstance().sendNotification("PLAYER_JOY_RUN");
    // Asked after the notification, so a change of state made by its receivers counts in this
    // tick.
    if (!actionControl.getCanDoAction(ActionStateType::eJoyMove)) return;
    last_touchKey_x = x;
    last_touchKey_y = y;
    // From here the joystick owns the movement. The walk state, the path and the announced point
    // all go, or the old walk would compete with the stick.
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    walkPath.clear();
    _lastSendPoint = kNoPoint;

    const std::shared_ptr<AnData> record = anData();
    const double step = (record ? record->actSpeed() : 0) * engine::Time::deltaTime();
    const engine::Vector2 stick{x, y};
    // Dividing by the magnitude makes the speed independent of how far the stick is pushed: a
    // stick of (3, 4) with a step of 10 moves the hero by (6, 8). The magnitude cannot be 0, since
    // a zero stick has returned above.
    temp = from + stick * static_cast<float>(step / stick.magnitude());
    // Whole degrees from -180 to 180, so a stick of (0, 1) gives 90. The angle is taken from the
    // stick and not from the corrected step, so a hero sliding along a wall faces the way it is
    // pushed.
    direction(static_cast<std::int32_t>(std::atan2(y, x) * 180 / std::numbers::pi));
    temp = slideAlongWall(from, temp);
    if (actionControl.getCanDoAction(ActionStateType::eChangeAction))
        forceUpdate(QOR_ActionConst::WALK, false, -1, 0, false);
    // With no cell under the new point the hero keeps its position, though it has already turned
    // and may show the walk animation.
    if (MapUtil::getCellByPos(temp)) {
        actionControl.setActionState(ActionSlot::STATE_JOY_MOVE, false, true, true, true, true,
                                     true, -1);
        // Set before getJoyPath(), which starts its look-ahead from the hero's current position.
        setPosPoint(temp.x, temp.y);
        const float now = realTime();
        if (now - _lastSendPathTime >= kSendInterval) {
            const QOR_BlockPlayerMove ahead = getJoyPath(0, x, y);
            if (!ahead.pointArr.empty()) {
                // Stamped here too: without it a packet would go out on every later tick.
                _lastSendPathTime = now;
                MsgUtil::dispatchToLua({engine::Value("PLAYER_MOVE"), engine::Value(_data->px),
                                        engine::Value(_data->py)});
                ClearMoveChaChe();
                const engine::Vector2 to = ahead.pointArr.front();
                reqStartMove(_data->px, _data->py, to.x, to.y);
            }
        }
    }
    updateMoveSound();
}

// Foresees where the stick leads and returns one point: the last of up to three steps that is
// still on the map. If the first step is blocked, that is the hero's own position; if the hero
// itself is off the map, there is no point. The stick must not be zero, as its magnitude is a
// divisor.
QOR_BlockPlayerMove RolePlayer::getJoyPath(float, float x, float y) {
    QOR_BlockPlayerMove result;
    const std::shared_ptr<AnData> record = anData();
    const engine::Vector2 stick{x, y};
    const double speed = record ? record->actSpeed() : 0;
    const auto s =
        static_cast<float>(speed * SEND_PATH_JOY_INTERVAL * SEND_SCALE / stick.magnitude());
    engine::Vector2 cursor = currentPoint();
    for (int step = 0; step < kJoyLookAheadSteps; ++step) {
        if (!MapUtil::getCellByPos(cursor)) return result;
        const engine::Vector2 next = slideAlongWall(cursor, cursor + stick * s);
        if (!MapUtil::getCellByPos(next)) break;
        cursor = next;
    }
    result.pointArr.push_back(cursor);
    return result;
}

void RolePlayer::OnCompleteJumping() {
    UserPlayer::OnCompleteJumping();
    QOR_ResidueShadowManager::getInstance().removeResidueShadow(GlobalVar::roleId);
    // Cleared before the arrival, so that an arrive action which jumps again starts a new count.
    fightControl->clearJumpCount();
    arriveTarget();
}

void RolePlayer::startCollect(SceneObjData& targetData) {
    MsgUtil::dispatchToLua({engine::Value("CLICK_COLLECT_ITEM"), engine::Value(targetData.CharId()),
                            engine::Value(targetData.cid().value_or(""))});
}

void RolePlayer::SetMountId2Server(std::int32_t id) {
    if (id == curMountId) return;
    SetMountId(id);
    // The script gets the ride state worked out from the mount id, not the id itself. An unchanged
    // id returns above and sends no request.
    LuaManager::instance().playLua({}, "ActorFunc.ChangeMount",
                                   {engine::Value(static_cast<std::int32_t>(CalRideState(id)))});
}

void RolePlayer::setFlyMountState(bool value) {
    engine::Log::info("set fly mount state.........");
    HeroBase::setFlyMountState(value);
}

void RolePlayer::jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                        float jumpTime) {
    UserPlayer::jumpTo(endPos, jumpSpeed, jumpAcc, action, jumpTime);
    if (getRideState() != RideState::Swim) UIInterface::instance().PlayEffect("qinggong", 0, 0);
    AudioManager::play("yidong_2");
    stopMoveSound();
    // Speed and acceleration lose their fractions in the packet, so 7.8 goes out as 7, while the
    // local jump uses the full values.
    FightControl::reqJumpTo(*this, endPos.x, endPos.y, static_cast<std::int32_t>(jumpSpeed),
                            static_cast<std::int32_t>(jumpAcc), action);
}

void RolePlayer::Rush(engine::Vector2 targetPos, std::int32_t action) {
    UserPlayer::Rush(targetPos, action);
    FightControl::reqRushTo(*this, targetPos.x, targetPos.y, 1);
}

void RolePlayer::rushTo(engine::Vector2 target, ArriveAction actionVo) {
    // A hero whose fight_state is 0 requests state 1 before the rush begins.
    if (_data && _data->fight_state == 0) FightControl::reqFightState(*this, 1);
    HeroBase::rushTo(target, std::move(actionVo));
    // Lasts half the configured time at most by request, and OnCompleteRushing() removes it under
    // the same role id.
    QOR_ResidueShadowManager::getInstance().addResidueShadow(
        GlobalVar::roleId, CommonConfig::getResidueShadowTime() * 0.5f);
    stopMoveSound();
}

void RolePlayer::OnCompleteRushing() {
    HeroBase::OnCompleteRushing();
    QOR_ResidueShadowManager::getInstance().removeResidueShadow(GlobalVar::roleId);
}

void RolePlayer::onEndCollect() {
    actionControl.disableActionState(ActionSlot::STATE_COLLECT);
    auto* record = dynamic_cast<RoleData*>(_data.get());
    // Sent before collectId is zeroed below, because receivers need the id of what was collected.
    // The braces fix the type inside the body, so a receiver has to cast to std::int64_t; without
    // a role record it gets 0.
    AppFacade::getInstance().sendNotification("PLAYER_END_COLLECT",
                                              std::int64_t{record ? record->collectId : 0});
    forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    if (record) record->collectId = 0;
    AudioManager::play("dongzuo_caijiw");
}

void RolePlayer::attack(const std::shared_ptr<QOR_AttackVO>& vo) {
    if (vo) {
        const std::int32_t skill = vo->skillData ? vo->skillData->skillID() : 0;
        const ThingUtil::Entity target = ThingUtil::instance().getThingById(vo->target);
        // The target may be gone or have no record by now. The script then gets only the skill id,
        // so its handler has to accept both the long and the short form.
        if (target && target->data()) {
            ThingData& record = *target->data();
            MsgUtil::dispatchToLua(
                {engine::Value("ON_PLAY_SKILL"), engine::Value(skill), engine::Value(record.kind),
                 engine::Value(std::to_string(vo->target)), engine::Value(record.CharId()),
                 engine::Value(record.cid().value_or(""))});
        } else {
            MsgUtil::dispatchToLua({engine::Value("ON_PLAY_SKILL"), engine::Value(skill)});
        }
    }
    // Comes after the script message, so handlers run before the attack starts. A null attack
    // sends no message but is still passed on.
    UserPlayer::attack(vo);
}

void RolePlayer::PlayDeadEffect() {
    UserPlayer::PlayDeadEffect();
    actionControl.disableActionState(ActionSlot::STATE_COLLECT);
    const std::int32_t scene = _data ? _data->scene_id : 0;
    // A value of 1 keeps the death window closed for this scene; the hero is stopped either way.
    if (MapUtil::getNoRevive(scene) != 1) {
        QOR_WinParam panel;
        panel.type = "PLAYER_DEAD_WINDOW";
        panel.index = 0;
        panel.action = QOR_WinParam::ACTION_OPEN;
        AppFacade::getInstance().sendNotification("WIN_SHOW_HIDE", panel);
    }
    stopMove(true, false);
    // Otherwise a later arrival could run what the hero was heading for when it died.
    _actionVo = nullptr;
}

void RolePlayer::playLevelUpEffect() {
    // Needs the hero to be owned by a shared_ptr already, so this cannot be called from the
    // constructor.
    const auto self = std::dynamic_pointer_cast<ThingPlayer>(shared_from_this());
    QOR_EffectManager::getInstance().playActionEffect(self, "levelUP", 0, 0, self);
    AudioManager::play("shengji_1");
}

void RolePlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    UserPlayer::loadBodyComplete(request, param);
    // Each finished body load starts the sitting countdown afresh.
    ResetTimerToSit();
}

void RolePlayer::onResetSit() {
    UIInterface::instance().RideSeat();
}

void RolePlayer::showHideEffect(std::int32_t type, bool show) {
    // The set is updated before the base call, so whatever reads it during that call sees the new
    // state. Hiding a type twice leaves one entry, and a single show removes it.
    if (show) {
        hiddenEffects.erase(type);
    } else {
        hiddenEffects.insert(type);
    }
    UserPlayer::showHideEffect(type, show);
}
