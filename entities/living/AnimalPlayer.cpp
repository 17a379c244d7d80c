#include "entities/living/AnimalPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "world/QOR_MapConfig.h"

AnimalPlayer::~AnimalPlayer() = default;

std::shared_ptr<AnData> AnimalPlayer::anData() const {
    return std::dynamic_pointer_cast<AnData>(data());
}

void AnimalPlayer::frameScript() {
    ThingPlayer::frameScript();
    if (actionControl.isDoingAction(ActionSlot::STATE_RUSH)) return;
    if (actionControl.isDoingAction(ActionSlot::STATE_JUMP)) {
        animalJump();
    } else {
        animalMove();
    }
}

void AnimalPlayer::walking(std::vector<engine::Vector2> path) {
    if (!actionControl.getCanDoAction(ActionStateType::eMove)) return;
    if (!path.empty() && engine::Vector2::distance(currentPoint(), path.back()) < 0.01f) return;
    walkPath = std::move(path);
    stoppedByServer = false;
    if (!walkPath.empty())
        actionControl.setActionState(ActionSlot::STATE_MOVE, true, true, true, true, true, true,
                                     -1);
}

void AnimalPlayer::animalMove() {
    if ((_data && _data->isDead()) || !actionControl.isDoingAction(ActionSlot::STATE_MOVE)) return;
    const std::shared_ptr<AnData> record = anData();
    double budget = (record ? record->actSpeed() : 0) * engine::Time::deltaTime();
    while (budget > 0) {
        if (walkPath.empty() || checkArriveTarget(walkPath)) {
            stopMove(true, false);
            arriveTarget();
            return;
        }
        const engine::Vector2 p = walkPath.front();
        const engine::Vector2 v = p - currentPoint();
        const double len = v.magnitude();
        if (curAction() != QOR_ActionConst::WALK &&
            actionControl.getCanDoAction(ActionStateType::eChangeAction))
            forceUpdate(QOR_ActionConst::WALK, false, -1, 0, false);
        if (!(p == targetPoint)) {
            if (len > 0.03) direction(QOR_MapConfig::getDirectionByPoint(currentPoint(), p));
            targetPoint = p;
        }
        if (len >= budget) {
            const engine::Vector2 at = currentPoint() + v * static_cast<float>(budget / len);
            setPosPoint(at.x, at.y);
            return;
        }
        setPosPoint(p.x, p.y);
        walkPath.erase(walkPath.begin());
        budget -= len;
        if (walkPath.empty()) {
            stopMove(true, false);
            arriveTarget();
            return;
        }
    }
}

void AnimalPlayer::stopMove(bool /*isNow*/, bool remote) {
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    walkPath.clear();
    targetPoint = {-1, -1};
    stoppedByServer = remote;
    if (actionControl.getCanDoAction(ActionStateType::eChangeAction) && _data && !_data->isDead())
        forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

void AnimalPlayer::jumpOver(float endX, float endY, std::int32_t actionStep) {
    const std::shared_ptr<QOR_BaseSkillVO>& jump =
        QOR_BaseSkillVO::getBaseSkill(QOR_SkillConst::JUMP_SKILL);
    if (!jump) return;
    const float time = jump->getActionTime(actionStep);
    if (time <= 0) return;
    const float speed = 3 / time * 4;
    jumpTo({endX, endY}, speed, speed * speed / 6, jump->getAction(actionStep), time);
}

void AnimalPlayer::jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc,
                          std::int32_t action, float jumpTime) {
    if (_data && _data->isDead()) return;
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
    _jumpStartTime = static_cast<float>(engine::Time::time());
    startHeight = heightPos();
    _jumpStartPos = currentPoint();
    _jumpV = jumpSpeed;
    _jumpAcc = jumpAcc;
    if (jumpTime == -1 && jumpAcc > 0) {
        jumpTime =
            (std::sqrt(jumpSpeed * jumpSpeed + 2 * jumpAcc * startHeight) + jumpSpeed) / jumpAcc;
    }
    _jumpLastTime = jumpTime < 0 ? 0 : jumpTime;
    rushTarget = endPos;
    actionControl.setActionState(ActionSlot::STATE_JUMP, false, false, false, false, false, false,
                                 -1);
    if (engine::Vector2::distance(endPos, currentPoint()) > 0.05f)
        direction(QOR_MapConfig::getDirectionByPoint(currentPoint(), endPos));
    if (action != -1) forceUpdate(action, false, -1, 0, false);
}

void AnimalPlayer::animalJump() {
    const float t = static_cast<float>(engine::Time::time()) - _jumpStartTime;
    if (t < _jumpLastTime) {
        const engine::Vector2 at =
            _jumpStartPos + (rushTarget - _jumpStartPos) * (t / _jumpLastTime);
        setPosPoint(at.x, at.y);
        setHeightPos(startHeight + _jumpV * t - 0.5f * _jumpAcc * t * t);
        return;
    }
    setPosPoint(rushTarget.x, rushTarget.y);
    setHeightPos(0);
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    OnCompleteJumping();
}

void AnimalPlayer::OnCompleteJumping() {
    forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    if (_data) setPosPoint(_data->px, _data->py);
}

void AnimalPlayer::resetCamp(std::int32_t camp) {
    if (data()) data()->camp_id(camp);
}

void AnimalPlayer::showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                                 std::int64_t /*attacker*/) {
    skillBanner = wn ? std::move(wn) : std::move(wa);
}

void AnimalPlayer::clearRes(bool hide) {
    clearEffectList();
    ThingPlayer::clearRes(hide);
}

void AnimalPlayer::dispose() {
    clearEffectList();
    ThingPlayer::dispose();
}

void AnimalPlayer::doWhileHideShield() {
    clearEffectList();
    ThingPlayer::doWhileHideShield();
}

void AnimalPlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    ThingPlayer::loadBodyComplete(request, param);
    auto* record = dynamic_cast<AnData*>(_data.get());
    if (record && record->kind == AnKind::MONSTER && record->life_num() > 0)
        addHangerEffect(QOR_PlayerEffect::BOSS_EFFECT, std::string(kBossHanger));
    // A request replayed without a body would queue itself again.
    auto cached = std::move(chacheHangerList);
    chacheHangerList.clear();
    for (auto& [type, str] : cached) addHangerEffect(type, str);
}

void AnimalPlayer::addHangerEffect(std::int32_t type, const std::optional<std::string>& str) {
    engine::GameObject* body = _avatar.get();
    if (getRideState() == RideState::Swim || !body) {
        if (str) chacheHangerList.emplace_back(type, *str);
        return;
    }
    removeEffect(type);
    if (!str) return;
    QOR_PlayerEffectData data(*str);
    data.type = type;
    auto hanger = std::make_shared<QOR_PlayerEffect>(std::move(data), body->transform());
    hanger->init();
    effectList.push_back(std::move(hanger));
    updateEffectPos();
}

void AnimalPlayer::removeEffect(std::int32_t type) {
    std::erase_if(effectList, [type](const std::shared_ptr<QOR_PlayerEffect>& hanger) {
        if (hanger->data().type != type) return false;
        hanger->dispose();
        return true;
    });
}

void AnimalPlayer::updateEffectPos() {
    for (const auto& hanger : effectList) hanger->updateState(getRideState());
}

void AnimalPlayer::clearEffectList() {
    // Taken first: a hanger's dispose must not see the list it is being removed from.
    auto hangers = std::move(effectList);
    effectList.clear();
    for (const auto& hanger : hangers) hanger->dispose();
}

void AnimalPlayer::showHideEffect(std::int32_t effectType, bool value) {
    for (const auto& hanger : effectList) {
        if (hanger->data().type != effectType) continue;
        engine::GameObject* model = hanger->sceneObject();
        if (!model) {
            removeEffect(effectType);
            return;
        }
        model->setActive(value);
    }
}
