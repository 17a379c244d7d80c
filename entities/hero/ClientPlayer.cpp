/*
 * Drives a computer-controlled player round the route of the hero's map, as a state machine fed
 * from the frame script. A route entry names an NPC or a monster type; the player chooses it,
 * walks there, then waits at the NPC or fights for a few seconds, and moves on to the next entry.
 * Passes are spaced by _nextAITime, while arrivals come in between them through onArriveTarget.
 * Targets are found by scanning the entity registry, and once its life count is used up the player
 * queues its own removal.
 */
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
#include "entities/records/AnKind.h"
#include "entities/records/UsData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfigData.h"

namespace {

constexpr float kNoDistance = 999999;

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

// The index relies on the integer range leaving out its upper bound: three candidates give 0, 1 or
// 2. An empty list gives null.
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
        // These pointers are borrowed from the registry, so use them at once and don't keep them
        // past an entity's removal.
        found.push_back(thing.get());
    }
    return found;
}

}  // namespace

// The route is looked up once, for the scene the hero is in when this player is made.
ClientPlayer::ClientPlayer()
    : fightControl(std::make_unique<ClientFightControl>(*this)),
      _ai_path(QOR_MapConfigData::getMapConfig(MapUtil::heroScene()).ai_path()) {}

ClientPlayer::~ClientPlayer() = default;

void ClientPlayer::frameScript() {
    HeroBase::frameScript();
    updateAIStatus();
}

// The carried action runs in whatever state the player is, but the state moves on only from eWalk,
// so other arrivals leave the route alone. The next pass is then due after kFightStep.
void ClientPlayer::onArriveTarget() {
    if (const ArriveAction action = takeAction()) action->exce(*this);
    if (m_curAIStatus != eWalk) return;
    m_curAIStatus = eArrived;
    _nextAITime = realTime() + kFightStep;
}

void ClientPlayer::OnCompleteJumping() {
    UserPlayer::OnCompleteJumping();
    fightControl->clearJumpCount();
    arriveTarget();
}

const QOR_SkillListVO* ClientPlayer::basicAttackSkill() const {
    const auto basic = fightControl->skillData.find(basicAttack());
    return basic == fightControl->skillData.end() ? nullptr : basic->second.get();
}

void ClientPlayer::SetMountId2Server(std::int32_t id) {
    if (id != curMountId) SetMountId(id);
}

// Compares squared distances to spare the root: with dis 5 the limit is 25, and an entity 3 and 4
// units off still counts. Since best starts at kNoDistance, nothing 1000 or more units away is
// found, however large dis is. At equal distance the one met first stays.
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

// The distance is measured from the hero, not from this player, so without a hero the result is
// null.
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
    // Set before the state is handled, so that a branch needing another delay can overwrite it.
    _nextAITime = now + 1;
    // Counts passes, not seconds, so the passes of a fight, kFightStep apart, use it up as well.
    _lifeTime -= 1;
    if (_ai_path.size() < 2 || m_startAIPath < 0 ||
        static_cast<std::size_t>(m_startAIPath) >= _ai_path.size()) {
        return;
    }
    const std::uint32_t id = _ai_path[static_cast<std::size_t>(m_startAIPath)];
    if (m_curAIStatus == eChoose) {
        // Checked only while choosing, so a walk or fight under way is finished before the player
        // leaves.
        if (_lifeTime <= 0) {
            endLife(now);
            return;
        }
        // A missing target skips the entry but keeps eChoose, so the next entry is tried on the
        // next pass.
        if (!chooseTarget(id)) nextRouteEntry();
    }
    if (m_curAIStatus == eWalk) {
        _moveTime += 1;
        if (_moveTime > kMaxMoveTicks) {
            // A walk that takes too long is given up without advancing the route: the same entry
            // is chosen again, and for a monster type the random pick may fall on another one.
            m_curAIStatus = eChoose;
            _moveTime = 0;
        }
        return;
    }
    // No else here: reaching a monster switches to eFight, and the first blow falls in the same
    // pass.
    if (m_curAIStatus == eArrived) arrived(id, now);
    if (m_curAIStatus == eFight) fight(now);
}

bool ClientPlayer::chooseTarget(std::uint32_t id) {
    if (isNpcId(id)) {
        const ThingUtil::Entity npc = ThingUtil::instance().getThingById(std::int64_t{id});
        if (!npc) return false;
        // The state is set before moveTo, because onArriveTarget ignores an arrival that doesn't
        // find eWalk.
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
    // Searched anew on each pass, and for the nearest monster of whatever type, not just the one
    // walked to. With none in range the fight time still runs down.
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
    // The removal is only queued, so this pause keeps the next passes from lowering the count
    // again meanwhile.
    _nextAITime = now + 10;
    std::int32_t& count = HookControl::Instance().gCurClientCount;
    if (count > 0) --count;
    if (_data) ThingUtil::instance().delayRemoveThing(_data->roleId);
}

void ClientPlayer::nextRouteEntry() {
    // Wraps round, so with five entries index 4 is followed by 0. The size can't be zero here, as
    // updateAIStatus returns early on routes shorter than two.
    m_startAIPath = (m_startAIPath + 1) % static_cast<std::int32_t>(_ai_path.size());
}
