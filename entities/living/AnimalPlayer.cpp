/*
 * Moves a living entity and shows its fights, with the state held in actionControl and in the
 * record. frameScript picks the motion from the action states that walking, jumpTo and PlayRushing
 * raise; the last two first clear the states that compete with theirs. A finished motion drops its
 * state before its completion hook runs, so the hook can start the next one. attack stores the
 * attack in the record, and OnHurted later takes it from there to show the strike on the victim
 * through attacked. loadBodyComplete puts the record's buffs and the waiting hangers on a new
 * body.
 */
#include "entities/living/AnimalPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/effects/QOR_BuffData.h"
#include "combat/effects/QOR_BuffEffect.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "core/GlobalVar.h"
#include "data/CommonConfig.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/IFollower.h"
#include "entities/records/RoleData.h"
#include "world/AudioManager.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_ShakeUtil.h"

namespace {

// A walk whose last point is nearer than this is not started.
constexpr float kArriveDistance = 0.01f;
// A path point no farther off than this is walked to without turning the body.
constexpr float kTurnDistance = 0.03f;
// Jumps and attacks aimed no farther off than this keep the present facing.
constexpr float kFaceDistance = 0.05f;
// The slide of a killed entity covers a random distance between these two bounds.
constexpr float kKnockBackMin = 2.4f;
constexpr float kKnockBackMax = 3.0f;
// A skill of this type also shows its strike on the player who used it or, for a pet, on the pet's
// master.
constexpr std::int32_t kSelfStrikeSkillType = 201;

float distance(engine::Vector2 a, engine::Vector2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Null when the id is unknown or belongs to an entity of another class, so callers test the
// result.
std::shared_ptr<ThingPlayer> displayed(std::int64_t id) {
    return std::dynamic_pointer_cast<ThingPlayer>(ThingUtil::instance().getThingById(id));
}

std::shared_ptr<AnimalPlayer> livingEntity(std::int64_t id) {
    return std::dynamic_pointer_cast<AnimalPlayer>(ThingUtil::instance().getThingById(id));
}

bool isSet(const std::optional<std::string>& id) {
    return id && !id->empty();
}

// The skill record and combo step of an attack, or null without one.
QOR_BaseSkillVO* skillOf(const std::shared_ptr<QOR_AttackVO>& vo) {
    if (!vo || !vo->skillData) return nullptr;
    // The bare pointer owns nothing; callers keep vo alive while they use it.
    return vo->skillData->data.get();
}

// Call it only after skillOf has returned a skill for vo, since skillData is not checked again
// here.
std::int32_t stepOf(const QOR_AttackVO& vo) {
    return vo.skillData->attack_step;
}

}  // namespace

AnimalPlayer::~AnimalPlayer() = default;

// Null without a record or with one of another class. The pointer is good only while _data holds
// that record.
AnData* AnimalPlayer::living() const {
    return dynamic_cast<AnData*>(_data.get());
}

std::shared_ptr<AnData> AnimalPlayer::anData() const {
    return std::dynamic_pointer_cast<AnData>(data());
}

bool AnimalPlayer::isHeroRecord() const {
    return _data && _data->roleId == GlobalVar::roleId;
}

std::shared_ptr<ThingPlayer> AnimalPlayer::self() {
    return std::dynamic_pointer_cast<ThingPlayer>(weak_from_this().lock());
}

void AnimalPlayer::initData(std::shared_ptr<ThingData> value) {
    // The base call comes first so that StartPreWalk finds the new record.
    ThingPlayer::initData(std::move(value));
    StartPreWalk();
}

void AnimalPlayer::frameScript() {
    ThingPlayer::frameScript();
    if (actionControl.isDoingAction(ActionSlot::STATE_RUSH)) {
        animalRush();
    } else if (actionControl.isDoingAction(ActionSlot::STATE_JUMP)) {
        animalJump();
    } else {
        animalMove();
    }
}

void AnimalPlayer::StartPreWalk() {
    AnData* record = living();
    if (!record || !record->m_PreWalkData) return;
    // Copied before the reset, which destroys the stored walk. Clearing it makes the walk start
    // once only.
    const PreWalkData walk = *record->m_PreWalkData;
    record->m_PreWalkData.reset();
    setPosPoint(walk.sx, walk.sy);
    record->spd(walk.speed);
    walking({engine::Vector2{walk.dx, walk.dy}});
}

void AnimalPlayer::walking(std::vector<engine::Vector2> path) {
    if (!actionControl.getCanDoAction(ActionStateType::eMove)) return;
    // Already at the end of the path: the request is dropped and a walk under way keeps its old
    // path.
    if (!path.empty() && distance(_currentPoint, path.back()) < kArriveDistance) return;
    walkPath = std::move(path);
    // An empty path still replaces the old one but raises no state; a walk under way then ends in
    // the next animalMove.
    if (walkPath.empty()) return;
    actionControl.setActionState(ActionSlot::STATE_MOVE, true, true, true, true, true, true, -1);
}

bool AnimalPlayer::checkArriveTarget(const std::vector<engine::Vector2>& path) {
    return checkArriveTarget(path, _currentPoint, 0);
}

bool AnimalPlayer::checkArriveTarget(const std::vector<engine::Vector2>&, engine::Vector2,
                                     std::int32_t) {
    return false;
}

// Spends this frame's walking distance along the path, passing several points if it reaches that
// far. At speed 5 and a frame of 0.1 the budget is 0.5: with points 0.3 and then 0.4 away, the
// first is passed, 0.2 remains, and the body stops half-way to the second.
void AnimalPlayer::animalMove() {
    AnData* record = living();
    if (!record || record->isDead() || !actionControl.isDoingAction(ActionSlot::STATE_MOVE)) return;
    double budget = record->actSpeed() * engine::Time::deltaTime();
    while (budget > 0) {
        // The check is repeated at each path point, so an override can end the walk in the middle
        // of a frame.
        if (checkArriveTarget(walkPath) || walkPath.empty()) break;
        const engine::Vector2 next = walkPath.front();
        const engine::Vector2 current = _currentPoint;
        const float length = distance(current, next);
        // The walk goes on even when the animation may not change; only the switch to WALK waits.
        if (_curAction != QOR_ActionConst::WALK &&
            actionControl.getCanDoAction(ActionStateType::eChangeAction)) {
            forceUpdate(QOR_ActionConst::WALK, false, -1, 0, false);
        }
        // The facing is worked out once per path point, or again when invalidDir or a new body
        // asks for it.
        if (next != targetPoint || _dirChange) {
            _dirChange = false;
            if (length > kTurnDistance)
                direction(QOR_MapConfig::getDirectionByPoint(current, next));
            targetPoint = next;
        }
        // length is above 0 here because budget is, so the division is sound. With both equal, the
        // body lands on the point but keeps it in the path, and the next frame removes it and ends
        // the walk.
        if (length >= budget) {
            const auto share = static_cast<float>(budget / length);
            setPosPoint(current.x + (next.x - current.x) * share,
                        current.y + (next.y - current.y) * share);
            return;
        }
        setPosPoint(next.x, next.y);
        walkPath.erase(walkPath.begin());
        budget -= length;
        if (walkPath.empty()) break;
    }
    // Only a frame without any distance to spend gets out here; a finished or interrupted walk
    // still has budget left.
    if (budget <= 0) return;
    // The order matters: stopMove clears walkPath, so calling it after arriveTarget would wipe out
    // a walk begun there.
    stopMove(true, false);
    arriveTarget();
}

void AnimalPlayer::stopMove(bool, bool) {
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    walkPath.clear();
    // With no current point, the next walk turns to its first point even if that is where the last
    // one was heading.
    targetPoint = {-1, -1};
    AnData* record = living();
    if (!actionControl.getCanDoAction(ActionStateType::eChangeAction)) return;
    // A dead entity keeps its pose instead of standing up.
    if (record && record->isDead()) return;
    forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

void AnimalPlayer::jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc,
                          std::int32_t action, float jumpTime) {
    // The record decides here, so a dead entity does not leave the ground.
    if (_data && _data->isDead()) return;
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
    _jumpStartTime = static_cast<float>(engine::Time::time());
    // A jump can begin in the air, for example out of another jump, so the present height enters
    // the landing time.
    startHeight = _jumpPos;
    _jumpStartPos = _currentPoint;
    _jumpV = jumpSpeed;
    _jumpAcc = jumpAcc;
    // The server's jump values arrive unchecked; a jump without a landing time lands at once.
    if (jumpTime == -1 && jumpAcc > 0) {
        // This is the later root of startHeight + v*t - a*t*t/2 = 0. With speed 4, acceleration 2
        // and height 5 the root is sqrt(16 + 20) = 6, so the jump lasts (6 + 4) / 2 = 5; checking,
        // 5 + 20 - 25 = 0.
        jumpTime =
            (std::sqrt(jumpSpeed * jumpSpeed + 2 * jumpAcc * startHeight) + jumpSpeed) / jumpAcc;
    }
    // Besides zero and negative times this turns down NaN and infinity, with which animalJump
    // would never land properly.
    const bool lands = std::isfinite(jumpTime) && jumpTime > 0;
    _jumpLastTime = lands ? jumpTime : 0;
    rushTarget = endPos;
    actionControl.setActionState(ActionSlot::STATE_JUMP, false, false, false, false, false, false,
                                 -1);
    if (distance(endPos, _currentPoint) > kFaceDistance) {
        direction(QOR_MapConfig::getDirectionByPoint(_currentPoint, endPos));
    }
    // An action of -1 leaves the running animation alone.
    if (action != -1) forceUpdate(action, false, -1, 0, false);
    showHideWing(false);
    // With a duration of 0, animalJump goes straight to its landing branch, so the completion hook
    // still runs.
    if (!lands) animalJump();
}

// Position is computed from the time since take-off, not added up frame by frame, so uneven frames
// do not bend the path. The ground point moves evenly while the height follows the parabola.
void AnimalPlayer::animalJump() {
    const auto t = static_cast<float>(engine::Time::time()) - _jumpStartTime;
    if (t < _jumpLastTime) {
        const float share = t / _jumpLastTime;
        setPosPoint(_jumpStartPos.x + (rushTarget.x - _jumpStartPos.x) * share,
                    _jumpStartPos.y + (rushTarget.y - _jumpStartPos.y) * share);
        setHeightPos(startHeight + _jumpV * t - 0.5f * _jumpAcc * t * t);
        return;
    }
    // The last frame seldom falls on the landing time, so the exact end point and height 0 are set
    // here.
    setPosPoint(rushTarget.x, rushTarget.y);
    setHeightPos(0);
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    OnCompleteJumping();
}

void AnimalPlayer::OnCompleteJumping() {
    forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    showHideWing(true);
    // The record has the last word: the body goes to its px and py, whatever landing point
    // animalJump has just set.
    if (_data) setPosPoint(_data->px, _data->py);
}

void AnimalPlayer::jumpOver(float endX, float endY, std::int32_t actionStep) {
    const std::shared_ptr<QOR_BaseSkillVO>& skill =
        QOR_BaseSkillVO::getBaseSkill(QOR_SkillConst::JUMP_SKILL);
    const float time = skill->getActionTime(actionStep);
    // Speed 12/T and acceleration 24/(T*T) make the parabola last exactly T. For T = 0.5 they are
    // 24 and 96: the peak is 24*24 / (2*96) = 3, reached after 0.25. A time of 0 gives speed 0 and
    // a jump that lands at once.
    const float speed = time > 0 ? (3 / time) * 4 : 0;
    jumpTo({endX, endY}, speed, speed * speed / 6, skill->getAction(actionStep), time);
}

void AnimalPlayer::Rush(engine::Vector2 targetPos, std::int32_t action) {
    PlayRushing(MapUtil::getCenterPixelPoint(targetPos), action);
}

void AnimalPlayer::PlayRushing(engine::Vector2 pos, std::int32_t action) {
    // Without a root there is nothing to move, and the record is left as it was.
    if (!root) return;
    // The record is at the destination from the start; _currentPoint catches up in animalRush.
    if (_data) {
        _data->px = pos.x;
        _data->py = pos.y;
    }
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    actionControl.setActionState(ActionSlot::STATE_RUSH, false, false, false, false, false, false,
                                 -1);
    rushTarget = pos;
    direction(QOR_MapConfig::getDirectionByPoint(_currentPoint, pos));
    if (action != -1) forceUpdate(action, false, -1, 0, false);
}

void AnimalPlayer::animalRush() {
    const auto step = static_cast<float>(engine::Time::deltaTime()) * RUSH_SPEED;
    const engine::Vector2 current = _currentPoint;
    const float dist = distance(rushTarget, current);
    // Standing exactly on the target would divide by zero.
    if (dist > 0) {
        const float share = step / dist;
        setPosPoint(current.x + (rushTarget.x - current.x) * share,
                    current.y + (rushTarget.y - current.y) * share);
        // The record keeps the destination while the body travels.
        if (_data) {
            _data->px = rushTarget.x;
            _data->py = rushTarget.y;
        }
    }
    // dist was measured before this frame's step, so the rush ends when less than rushMagnitude is
    // left after it. With a step of 0.3, a dist of 0.45 leaves 0.15 and ends it, while 0.6 leaves
    // 0.3 and it goes on.
    if (dist >= step + rushMagnitude) return;
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
    OnCompleteRushing();
}

void AnimalPlayer::stopRush(float posX, float posY) {
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
    setPosPoint(posX, posY);
    OnCompleteRushing();
}

void AnimalPlayer::OnCompleteRushing() {
    // Only the rush animation gives way to standing. The slide that checkDead starts plays DEATH
    // and must keep that pose.
    if (_curAction == QOR_ActionConst::RUSH)
        forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
}

void AnimalPlayer::attack(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill) return;
    // The walk is dropped by hand because stopMove would also play STAND just before the attack
    // animation. arriveTarget does not run for it.
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    walkPath.clear();
    const engine::Vector2 current = _currentPoint;
    if (distance(vo->targetPoint, current) > kFaceDistance) {
        const std::shared_ptr<Thing> target = ThingUtil::instance().getThingById(vo->target);
        // A target still present is faced where it stands now; otherwise the aimed point serves.
        const engine::Vector2 face = target ? target->currentPoint() : vo->targetPoint;
        direction(QOR_MapConfig::getDirectionByPoint(current, face));
    }
    const std::int32_t step = stepOf(*vo);
    if (skill->kid() == QOR_SkillConst::JUMP_SKILL) {
        // The jump skill takes its animation from the running count, not from the combo step. ff
        // starts at 1, so successive jumps use steps 3, 1, 2 and then 3 again.
        ++ff;
        jumpTo(vo->targetPoint, static_cast<float>(skill->jumpSpeed()),
               static_cast<float>(skill->jumpAcc()), skill->getAction(ff % 3 + 1), -1);
    } else if (const std::int32_t action = skill->getAction(step); action != 0) {
        // OnHurted reads this to learn which attack struck, so it is set before the animation
        // starts. An action of 0 means the step has no animation.
        if (AnData* record = living()) record->attacking = vo;
        forceUpdate(action, true, 1, 0, _data && _data->kind == AnKind::PET);
    }
    if (showEffect(vo)) {
        if (isSet(skill->getActionEffect(step))) playAttackEffect(vo);
        if (isSet(skill->getTargetEffect(step))) playTargetEffect(vo);
        if (isSet(skill->getEveryEffect(step))) playEveryEffect(vo);
        if (isSet(skill->getEveryHurtEffect(step))) playEveryHurtEffect(vo);
    }
    // Only the hero's own attacks shake the view, and only when both the time and the gap are
    // above 0.
    if (isHeroRecord()) {
        const float time = skill->getShakeTime(step);
        const float gap = skill->getShakeGapPos(step);
        if (time > 0 && gap > 0) QOR_ShakeUtil::beginShake(time, gap, skill->getShakeDelay(step));
    }
    if (const std::vector<std::string>* sounds = skill->getSoundList(step)) {
        for (const std::string& sound : *sounds) AudioManager::play(sound);
    }
    // doHurt is false in both calls below, so the strike is shown without the hurt animation on
    // the one who gains from the skill.
    if (skill->skill_type() != kSelfStrikeSkillType || !_data) return;
    const std::shared_ptr<Thing> me = weak_from_this().lock();
    if (_data->kind == AnKind::PLAYER) {
        attacked(me, vo, false);
    } else if (auto* follower = dynamic_cast<IFollower*>(_data.get());
               follower && _data->kind == AnKind::PET) {
        if (const std::shared_ptr<AnimalPlayer> master = livingEntity(follower->master_id())) {
            master->attacked(me, vo, false);
        }
    }
}

bool AnimalPlayer::showEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill) return true;
    // Effects of this skill type appear only when the hero is the attacker; other types show for
    // everyone.
    return skill->skill_type() != QOR_SkillConst::SKILL_TYPE_ANGRY ||
           vo->attacker == GlobalVar::roleId;
}

bool AnimalPlayer::canShowAttackEffect(Thing* attacker) {
    if (GlobalVar::isFullWindow || !attacker) return false;
    return !attacker->checkIsShield();
}

void AnimalPlayer::playEffect(const EffectOwnerPtr& source, const std::optional<std::string>& eid,
                              engine::Vector2 at, const EffectOwnerPtr& target) {
    if (!isSet(eid)) return;
    QOR_EffectManager::getInstance().playActionEffect(source, *eid, at.x, at.y, target);
}

void AnimalPlayer::playAttackEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill || !canShowAttackEffect(this)) return;
    const std::shared_ptr<ThingPlayer> attacker = vo->attackPlayer();
    if (!attacker) return;
    playEffect(attacker, skill->getActionEffect(stepOf(*vo)), vo->targetPoint, nullptr);
}

void AnimalPlayer::playTargetEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill || !canShowAttackEffect(this)) return;
    playEffect(vo->attackPlayer(), skill->getTargetEffect(stepOf(*vo)), vo->targetPoint, nullptr);
}

void AnimalPlayer::playEveryEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill || !canShowAttackEffect(this)) return;
    const std::optional<std::string> eid = skill->getEveryEffect(stepOf(*vo));
    // Each link starts where the previous one struck.
    for (std::size_t i = 0; i < vo->targets.size(); ++i) {
        const std::shared_ptr<ThingPlayer> target = displayed(vo->targets[i]);
        if (!target) continue;
        // With targets 7, 8 and 9 the links run from the attacker to 7, from 7 to 8 and from 8 to
        // 9.
        const std::shared_ptr<ThingPlayer> source =
            i == 0 ? vo->attackPlayer() : displayed(vo->targets[i - 1]);
        playEffect(source, eid, target->currentPoint(), target);
    }
}

// Runs the other way from playEveryEffect: each struck target is the source and this entity the
// target. Targets no longer present are passed over.
void AnimalPlayer::playEveryHurtEffect(const std::shared_ptr<QOR_AttackVO>& vo) {
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!skill || !canShowAttackEffect(this)) return;
    const std::optional<std::string> eid = skill->getEveryHurtEffect(stepOf(*vo));
    const std::shared_ptr<ThingPlayer> me = self();
    for (const std::int64_t id : vo->targets) {
        if (const std::shared_ptr<ThingPlayer> target = displayed(id)) {
            playEffect(target, eid, {0, 0}, me);
        }
    }
}

// Called on the victim. The attack comes from the attacker's record, so an attacker that has not
// stored one shows nothing.
void AnimalPlayer::OnHurted(AnimalPlayer* attacker) {
    if (!attacker) return;
    AnData* record = attacker->living();
    if (!record || !record->attacking) return;
    attacked(attacker->weak_from_this().lock(), record->attacking, true);
}

// Shows the strike without changing hp. A victim with no hp left is passed over, which keeps its
// death pose undisturbed.
void AnimalPlayer::attacked(const std::shared_ptr<Thing>& attacker,
                            const std::shared_ptr<QOR_AttackVO>& vo, bool doHurt) {
    AnData* record = living();
    QOR_BaseSkillVO* skill = skillOf(vo);
    if (!record || record->hp() <= 0 || !skill) return;
    if (canShowAttackEffect(attacker.get()) || isHeroRecord()) {
        // The hero passes the outer test even under a full window; that still hides the injury
        // effect, but not the skill text.
        if (!GlobalVar::isFullWindow) {
            playEffect(self(), skill->getInjuryEffect(stepOf(*vo)), {0, 0},
                       std::dynamic_pointer_cast<ThingPlayer>(attacker));
        }
        const std::optional<std::string> wa = skill->word_atlas();
        const std::optional<std::string> wn = skill->word_name();
        if (isSet(wa) && isSet(wn) && attacker && attacker->data()) {
            showSkillText(wa, wn, attacker->data()->roleId);
        }
    }
    // Only a standing entity flinches, so a strike does not cut off a walk, a jump or an attack.
    if (doHurt && _curAction == QOR_ActionConst::STAND) {
        forceUpdate(QOR_ActionConst::INJURY, false, 1, 0, false);
    }
}

void AnimalPlayer::showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                                 std::int64_t attacker) {
    if (showFlyText(attacker) == -1) return;
    addSkillFlyTxt(wa.value_or(""), wn.value_or(""), displayed(attacker).get());
}

std::int32_t AnimalPlayer::showFlyText(std::int64_t attacker) {
    if (isHeroRecord()) return 0;
    // An id of 0 is a follower the hero does not have.
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    if (hero && attacker != 0) {
        if (attacker == hero->pet_id || attacker == hero->wuxia_id) return 3;
        if (attacker == hero->faqi_id) return 2;
    }
    // Followers were tested first; what remains is the hero itself or someone whose strikes are
    // not shown.
    return attacker == GlobalVar::roleId ? 1 : -1;
}

void AnimalPlayer::showFlyText(std::int32_t type, std::int32_t value, std::int64_t attacker,
                               std::int32_t sourceSet) {
    // A caller that passes a source of its own skips this test, and the text then appears whoever
    // the attacker is.
    if (sourceSet == -1) sourceSet = showFlyText(attacker);
    if (sourceSet == -1) return;
    addFightText(type, value, sourceSet, displayed(attacker).get());
    engine::Color32 flash;
    switch (sourceSet) {
        case 1:
            flash = CommonConfig::getMyHurtColor();
            break;
        case 2:
            flash = CommonConfig::getFaQiHurtColor();
            break;
        case 3:
            flash = CommonConfig::getPetHurtColor();
            break;
        // Source 0, the hero being struck, gets the number but no flash.
        default:
            return;
    }
    doFlash(flash, CommonConfig::getFlashTime());
}

void AnimalPlayer::testFlyText() {
    showFlyText(1, 100, GlobalVar::roleId, -1);
}

void AnimalPlayer::checkDead(std::int64_t attackId, std::int32_t) {
    AnData* record = living();
    if (!record || record->hp() > 0) return;
    dead();
    PlayDeadEffect();
    actionControl.disableActionState(ActionSlot::STATE_MOVE);
    // A jump left running would end in OnCompleteJumping, which plays STAND over the death pose.
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    // The collider stays off until revivid turns it on again.
    if (engine::BoxCollider* collider = boxCollider.get()) collider->setEnabled(false);
    if (!record->repelled()) return;
    const std::shared_ptr<Thing> killer = ThingUtil::instance().getThingById(attackId);
    if (!killer) return;
    const engine::Vector2 from = killer->currentPoint();
    const engine::Vector2 current = _currentPoint;
    const float length = distance(current, from);
    // On the killer's own spot there is no direction to slide in, and the division below would
    // fail.
    if (length <= 0) return;
    // Scales the line from killer to victim to the chosen distance. With the killer at x 0, the
    // victim at x 2 and a draw of 2.5, reach is 1.25 and the goal 2 + 2*1.25 = 4.5, which is 2.5
    // farther away.
    const float reach = engine::Random::range(kKnockBackMin, kKnockBackMax) / length;
    // Called directly and not through Rush, so the goal is not moved to the centre of a map cell.
    PlayRushing(
        {current.x + (current.x - from.x) * reach, current.y + (current.y - from.y) * reach},
        QOR_ActionConst::DEATH);
}

void AnimalPlayer::dead() {
    selected(false);
}

// Also run by loadBodyComplete for a record already dead, so the motion states and the collider
// are left to checkDead.
void AnimalPlayer::PlayDeadEffect() {
    ThingPlayer::PlayDeadEffect();
    clearEffectList();
    forceUpdate(QOR_ActionConst::DEATH, false, -1, 0, false);
}

// Takes back checkDead's change to the collider; hp and animation are not set here.
void AnimalPlayer::revivid(float posx, float posy) {
    setPosPoint(posx, posy);
    if (engine::BoxCollider* collider = boxCollider.get()) collider->setEnabled(true);
}

bool AnimalPlayer::canBeSelected() const {
    return _data && !_data->isDead();
}

void AnimalPlayer::playOneBuff(const std::shared_ptr<QOR_BuffData>& buff) {
    if (!buff || !_data) return;
    const std::int32_t id = buff->buffId();
    // One effect per buff id: a second buff with the same id is not shown while the first one is.
    const bool shown = std::any_of(buffList.begin(), buffList.end(), [id](const auto& effect) {
        return effect->data && effect->data->buffId() == id;
    });
    if (shown || !isSet(buff->effect())) return;
    // Unless the buff is marked 1 for everyone, it shows only on the hero or when the hero cast
    // it.
    if (buff->effectShowEveryOne() != 1 && !isHeroRecord() && buff->attackor != GlobalVar::roleId) {
        return;
    }
    // A null effect is not stored, so the loops over buffList can use its entries without a test.
    if (auto effect = QOR_EffectManager::getInstance().playBuffEffect(self(), buff)) {
        buffList.push_back(std::move(effect));
    }
}

void AnimalPlayer::removeOneBuff(std::int32_t buffId) {
    std::erase_if(buffList, [buffId](const std::shared_ptr<QOR_BuffEffect>& effect) {
        if (!effect->data || effect->data->buffId() != buffId) return false;
        effect->disposeObject();
        return true;
    });
}

void AnimalPlayer::playPlayerBuffList(const std::vector<std::shared_ptr<QOR_BuffData>>* list) {
    if (!list) return;
    for (const auto& buff : *list) playOneBuff(buff);
}

void AnimalPlayer::disposeBuffEffects() {
    auto effects = std::move(buffList);
    buffList.clear();
    for (const auto& effect : effects) effect->disposeObject();
}

void AnimalPlayer::setHpBarState(bool value) {
    ThingPlayer::setHpBarState(value);
    // Done after the base call so that the bar shows the record's present hp.
    if (AnData* record = living()) sethp(record->hp(), record->maxHp());
}

void AnimalPlayer::resetCamp(std::int32_t camp) {
    if (!_data || camp == _data->camp_id()) return;
    _data->camp_id(camp);
    refreshName();
}

void AnimalPlayer::updateFightState(std::int32_t value) {
    if (_data) _data->fight_state = value;
}

void AnimalPlayer::clearRes(bool hide) {
    ThingPlayer::clearRes(hide);
    clearEffectList();
}

void AnimalPlayer::dispose() {
    if (disposed()) return;
    // Stops the walk while the base is still intact, since stopMove may yet play STAND.
    stopMove(true, false);
    ThingPlayer::dispose();
    disposeBuffEffects();
    clearEffectList();
}

void AnimalPlayer::doWhileHideShield() {
    ThingPlayer::doWhileHideShield();
    // The record keeps its buffs, so loadBodyComplete can show them again.
    disposeBuffEffects();
    clearEffectList();
}

void AnimalPlayer::loadBodyComplete(LoadRequest& request, const std::any& param) {
    ThingPlayer::loadBodyComplete(request, param);
    // Makes the next walking frame turn the new body, even if its path point has not changed.
    _dirChange = true;
    AnData* record = living();
    // This must come before the hangers are hung, because PlayDeadEffect clears effectList.
    if (record && record->isDead()) PlayDeadEffect();
    if (record && record->kind == AnKind::MONSTER && record->life_num() > 0)
        addHangerEffect(QOR_PlayerEffect::BOSS_EFFECT, std::string(kBossHanger));
    // Buffs whose effect is still in buffList are passed over by playOneBuff, so a reload does not
    // double them.
    if (record) playPlayerBuffList(&record->buffDataList);
    // A request replayed without a body would queue itself again.
    auto cached = std::move(chacheHangerList);
    chacheHangerList.clear();
    // Replayed in the order they were asked for, so of two requests for one type the later one
    // stays.
    for (auto& [type, str] : cached) addHangerEffect(type, str);
    // animalMove starts WALK only when it is not the current action, so a body that loads in
    // mid-walk has to be told here.
    if (_curAction == QOR_ActionConst::WALK)
        forceUpdate(QOR_ActionConst::WALK, false, -1, 0, false);
}

void AnimalPlayer::addHangerEffect(std::int32_t type, const std::optional<std::string>& str) {
    engine::GameObject* body = _avatar.get();
    // A swimming entity counts as having no body, and its request waits for the next load.
    if (getRideState() == RideState::Swim || !body) {
        if (str) chacheHangerList.push_back({type, *str});
        return;
    }
    removeEffect(type);
    if (!str) return;
    QOR_PlayerEffectData data(*str);
    // removeEffect and showHideEffect find a hanger by this type.
    data.type = type;
    auto hanger = std::make_shared<QOR_PlayerEffect>(std::move(data), body->transform());
    hanger->init();
    effectList.push_back(std::move(hanger));
    // Places the new hanger for the present riding state.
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
            // A hanger without a model is dropped. removeEffect changes the list being walked, so
            // the loop must end here.
            removeEffect(effectType);
            return;
        }
        model->setActive(value);
    }
}
