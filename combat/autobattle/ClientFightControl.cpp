/*
 * Gives the shared battle flow a robot's answers: skills come from the robot's own table, targets
 * from the entity registry, and every movement is handed to the robot player itself. The flow
 * calls these overrides while it carries out an attack, so skillData must hold a skill before that
 * skill can be found.
 */
#include "combat/autobattle/ClientFightControl.h"

#include <utility>

#include "combat/battle/QOR_SkillListVO.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/ClientPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"

ClientFightControl::ClientFightControl(ClientPlayer& player)
    : BattleFlow(player), _player(player) {}

void ClientFightControl::addSkillData(std::int32_t skillid) {
    auto entry = std::make_shared<QOR_SkillListVO>();
    entry->skillID(skillid);
    entry->skillLvl(1);
    entry->use_times = 0;
    entry->pos = 0;
    skillData[skillid] = std::move(entry);
}

std::shared_ptr<QOR_SkillListVO> ClientFightControl::skillEntry(std::int32_t id) const {
    const auto found = skillData.find(id);
    return found == skillData.end() ? nullptr : found->second;
}

// Without a target the nearest monster within reach, suitable or not; no entity, no attack.
bool ClientFightControl::chooseTarget(std::int64_t setTarget, bool, ThingPlayer*& target) {
    // A given id skips the search, so the range limit applies only to a target picked here. When
    // no monster is found the id stays 0 for the lookup below.
    if (setTarget == 0) {
        const ThingPlayer* nearest = _player.findNearestMonster(kFindRange, AnKind::MONSTER);
        if (nearest && nearest->data()) setTarget = nearest->data()->roleId;
    }
    // The pointer does not own the entity. It is written on failure too, so the caller's old
    // target never survives a false result.
    target = ThingUtil::instance().getThingById(setTarget).get();
    return target != nullptr;
}

std::int64_t ClientFightControl::arriveTargetId(const ThingPlayer& target) const {
    return target.data() ? target.data()->roleId : 0;
}

void ClientFightControl::walkTo(ThingPlayer* target, ArriveAction action) {
    _player.moveTo(target, std::move(action));
}

void ClientFightControl::rushTo(engine::Vector2 point, ArriveAction action) {
    _player.rushTo(point, std::move(action));
}

engine::Vector2 ClientFightControl::jumpTargetPoint(float range) {
    return _player.getJumpTargetPoint(range);
}

std::int64_t ClientFightControl::attackerId() const {
    return _player.data() ? _player.data()->roleId : 0;
}
