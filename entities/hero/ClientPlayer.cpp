#include "entities/hero/ClientPlayer.h"

#include <optional>
#include <string>
#include <utility>

#include "combat/HookControl.h"
#include "combat/autobattle/ClientFightControl.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "core/GlobalVar.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/AreaRoute.h"
#include "entities/hero/EntityWalkAction.h"
#include "entities/hero/HeroStateRule.h"
#include "entities/hero/JumpOverStep.h"
#include "entities/records/AnKind.h"
#include "entities/records/UsData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfigData.h"

namespace {

constexpr float kArrivedDistance = 0.01f;
constexpr float kNoDistance = 999999;

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

ThingPlayer* pickRandom(const std::vector<ThingPlayer*>& found) {
    if (found.empty()) return nullptr;
    return found[static_cast<std::size_t>(
        engine::Random::range(0, static_cast<int>(found.size())))];
}

// The registered entities of a kind within dis of a point, when dis is given.
std::vector<ThingPlayer*> entitiesOfKind(std::int32_t kind, std::optional<engine::Vector2> around,
                                         float dis) {
    std::vector<ThingPlayer*> found;
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        if (!thing || !thing->data() || thing->data()->kind != kind) continue;
        if (around && engine::Vector2::distance(*around, thing->currentPoint()) > dis) continue;
        found.push_back(thing.get());
    }
    return found;
}

}  // namespace

ClientPlayer::ClientPlayer()
    : fightControl(std::make_unique<ClientFightControl>(*this)),
      _ai_path(QOR_MapConfigData::getMapConfig(MapUtil::heroScene()).ai_path()) {}

ClientPlayer::~ClientPlayer() = default;

void ClientPlayer::frameScript() {
    UserPlayer::frameScript();
    CheckJumpOverStep();
    updateAIStatus();
}

void ClientPlayer::animalMove() {
    if (GlobalVar::isMapLoading) {
        stopMove(true, false);
        return;
    }
    UserPlayer::animalMove();
}

void ClientPlayer::onArriveTarget() {
    _lastSendPoint = {-1, -1};
    if (_actionVo) {
        const ArriveAction action = std::move(_actionVo);
        _actionVo = nullptr;
        action->exce(*this);
    }
    if (m_curAIStatus != eWalk) return;
    m_curAIStatus = eArrived;
    _nextAITime = realTime() + kFightStep;
}

bool ClientPlayer::checkArriveTarget(const std::vector<engine::Vector2>& arr,
                                     engine::Vector2 checkPoint, std::int32_t index) {
    return AreaRoute::inReach(_actionVo.get(), arr, checkPoint, index);
}

void ClientPlayer::OnCompleteJumping() {
    UserPlayer::OnCompleteJumping();
    fightControl->clearJumpCount();
    arriveTarget();
}

void ClientPlayer::OnCompleteRushing() {
    UserPlayer::OnCompleteRushing();
    arriveTarget();
}

void ClientPlayer::stopMove(bool isNow, bool remote) {
    UserPlayer::stopMove(isNow, remote);
}

void ClientPlayer::setFlyMountState(bool value) {
    HeroStateRule::setFlyMountState(*this, value);
}

void ClientPlayer::setState(std::int32_t fight_state, std::int32_t map_jump_state,
                            std::int32_t map_force_state, std::int32_t map_swim_state, bool force) {
    HeroStateRule::apply(*this, fight_state, map_jump_state, map_force_state, map_swim_state, force,
                         [this](std::int32_t id) { SetMountId2Server(id); });
}

void ClientPlayer::moveTo(const ThingPlayer* target, ArriveAction actionVo) {
    if (!target || !target->data()) return;
    const auto basic = fightControl->skillData.find(basicAttack());
    const QOR_SkillListVO* skill =
        basic == fightControl->skillData.end() ? nullptr : basic->second.get();
    moveTo(target->currentPoint(), entityWalkAction(*target->data(), skill, std::move(actionVo)));
}

void ClientPlayer::moveTo(engine::Vector2 target, ArriveAction actionVo) {
    ClearMoveChaChe();
    if (GlobalVar::lockMove() || !MapUtil::getCellByPos(target)) return;
    if (std::optional<AreaRoute::Leg> leg = AreaRoute::plan(currentPoint(), target, actionVo)) {
        doMove(leg->point, std::move(leg->action));
    } else {
        doMove(target, std::move(actionVo));
    }
}

void ClientPlayer::doMove(engine::Vector2 t, ArriveAction actionVo) {
    const engine::Vector2 from = currentPoint();
    if (engine::Vector2::distance(from, t) < kArrivedDistance) {
        _actionVo = std::move(actionVo);
        arriveTarget();
        return;
    }
    std::vector<engine::Vector2> path;
    if (!MapUtil::gotoPoint(from, t, path) || path.size() <= 1) return;
    _actionVo = std::move(actionVo);
    path.erase(path.begin());
    walking(std::move(path));
}

void ClientPlayer::rushTo(engine::Vector2 target, ArriveAction actionVo) {
    if (_data) _data->fight_state = 1;
    UserPlayer::setState(false);
    _actionVo = std::move(actionVo);
    Rush(target, QOR_ActionConst::RUSH);
}

void ClientPlayer::JumpOver(float endX, float endY, ArriveAction actionVo) {
    _actionVo = std::move(actionVo);
    jumpOver(endX, endY, JumpOverStep::advance(_jumpOverStep, _jumpOverStepTimer));
}

void ClientPlayer::CheckJumpOverStep() {
    JumpOverStep::check(_jumpOverStep, _jumpOverStepTimer);
}

engine::Vector2 ClientPlayer::getJumpTargetPoint(float rang) const {
    return JumpOverStep::targetPoint(*this, rang);
}

void ClientPlayer::cancelCollect() {
    actionControl.disableActionState(ActionSlot::STATE_COLLECT);
}

void ClientPlayer::cancelJumpAndRushActions() {
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
}

void ClientPlayer::SetMountId2Server(std::int32_t id) {
    if (id != curMountId) SetMountId(id);
}

ThingPlayer* ClientPlayer::findNearestMonster(float dis, std::int32_t type) const {
    ThingPlayer* nearest = nullptr;
    float best = kNoDistance;
    const float limit = dis * dis;
    const engine::Vector2 here = currentPoint();
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        if (!thing || !thing->data() || thing->data()->kind != type) continue;
        const engine::Vector2 way = thing->currentPoint() - here;
        const float squared = way.x * way.x + way.y * way.y;
        if (squared > limit || squared >= best) continue;
        best = squared;
        nearest = thing.get();
    }
    return nearest;
}

ThingPlayer* ClientPlayer::findMonsterByType(std::uint32_t monstertype) const {
    const std::string cid = std::to_string(monstertype);
    std::vector<ThingPlayer*> found = entitiesOfKind(AnKind::MONSTER, std::nullopt, 0);
    std::erase_if(found, [&](ThingPlayer* thing) { return thing->data()->cid() != cid; });
    return pickRandom(found);
}

ThingPlayer* ClientPlayer::findNpc(float dis, std::int32_t type) const {
    const RolePlayer* hero = RolePlayer::hero();
    if (!hero) return nullptr;
    return pickRandom(entitiesOfKind(type, hero->currentPoint(), dis));
}

std::int32_t ClientPlayer::basicAttack() const {
    return basicAttackOf(_data ? _data->gender : 0);
}

void ClientPlayer::updateAIStatus() {
    const float now = realTime();
    if (now < _nextAITime) return;
    _nextAITime = now + 1;
    _lifeTime -= 1;
    if (_ai_path.size() < 2 || m_startAIPath < 0 ||
        static_cast<std::size_t>(m_startAIPath) >= _ai_path.size()) {
        return;
    }
    const std::uint32_t id = _ai_path[static_cast<std::size_t>(m_startAIPath)];
    if (m_curAIStatus == eChoose) {
        if (_lifeTime <= 0) {
            endLife(now);
            return;
        }
        if (!chooseTarget(id)) nextRouteEntry();
    }
    if (m_curAIStatus == eWalk) {
        _moveTime += 1;
        if (_moveTime > kMaxMoveTicks) {
            m_curAIStatus = eChoose;
            _moveTime = 0;
        }
        return;
    }
    if (m_curAIStatus == eArrived) arrived(id, now);
    if (m_curAIStatus == eFight) fight(now);
}

bool ClientPlayer::chooseTarget(std::uint32_t id) {
    if (isNpcId(id)) {
        const ThingUtil::Entity npc = ThingUtil::instance().getThingById(std::int64_t{id});
        if (!npc) return false;
        m_curAIStatus = eWalk;
        _moveTime = 0;
        moveTo(npc.get(), nullptr);
        if (mayMount()) SetMountId2Server(kRouteMount);
        return true;
    }
    if (isMonsterTypeId(id)) {
        ThingPlayer* monster = findMonsterByType(id);
        if (!monster) return false;
        m_curAIStatus = eWalk;
        _moveTime = 0;
        moveTo(monster, nullptr);
        return true;
    }
    return false;
}

bool ClientPlayer::mayMount() {
    const std::shared_ptr<UsData> record = usData();
    return record && record->lvl() > kMountLevel && record->map_force_state == 0 &&
           record->map_swim_state == 0 && record->fight_state == 0 && record->map_jump_state == 0 &&
           record->mountsData != kRouteMount;
}

void ClientPlayer::arrived(std::uint32_t id, float now) {
    if (isMonsterTypeId(id)) {
        m_curAIStatus = eFight;
        _attackTime = static_cast<float>(engine::Random::range(3, 6));
        return;
    }
    m_curAIStatus = eChoose;
    if (isNpcId(id)) _nextAITime = now + engine::Random::range(2.0f, 4.0f);
    nextRouteEntry();
}

void ClientPlayer::fight(float now) {
    if (ThingPlayer* monster = findNearestMonster(kFightRange, AnKind::MONSTER)) {
        fightControl->useSkill(basicAttack(), monster->data()->roleId, true, true);
    }
    _attackTime -= kFightStep;
    _nextAITime = now + kFightStep;
    if (_attackTime > 0) return;
    m_curAIStatus = eChoose;
    _nextAITime = now + 1;
    nextRouteEntry();
}

void ClientPlayer::endLife(float now) {
    _nextAITime = now + 10;
    std::int32_t& count = HookControl::Instance().gCurClientCount;
    if (count > 0) --count;
    if (_data) ThingUtil::instance().delayRemoveThing(_data->roleId);
}

void ClientPlayer::nextRouteEntry() {
    m_startAIPath = (m_startAIPath + 1) % static_cast<std::int32_t>(_ai_path.size());
}
