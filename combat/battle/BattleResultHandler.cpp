/*
 * Carries decoded battle commands into the entities, their records and the scripts. A handler
 * looks its entity up by id, changes the record first and then calls the visual methods, so that
 * animations and Lua events read the new values. Launches are built by launchOf and meet in
 * doLaunchSkill, which filters out the hero's own echoes. The class holds no state of its own: it
 * works on ThingUtil, PlayerData and GlobalVar. Hero events take their HP from the PlayerData
 * record, not from the command.
 */
#include "combat/battle/BattleResultHandler.h"

#include <algorithm>
#include <array>
#include <string>

#include "combat/battle/BattleState.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "combat/effects/LightingManager.h"
#include "combat/effects/QOR_BuffData.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "world/LogicCenter.h"

namespace {

// Null both for an unknown id and for a thing that is not an AnimalPlayer, so callers need one
// test for the two cases.
std::shared_ptr<AnimalPlayer> living(std::int64_t id) {
    return std::dynamic_pointer_cast<AnimalPlayer>(ThingUtil::instance().getThingById(id));
}

bool isHero(std::int64_t id) {
    return id == GlobalVar::roleId;
}

// The state byte is the index, so the names must stay in the order of BattleState. Slot 0 is null
// because the enum starts at 1: state 3 gives "eCanNotMove", while 0 and 200 come out as "0" and
// "200".
std::string stateName(std::uint8_t state) {
    static constexpr std::array<const char*, 11> kNames = {nullptr,
                                                           "eInvincible",
                                                           "eCanNotUseSkill",
                                                           "eCanNotMove",
                                                           "eCanNotHurtBoss",
                                                           "eCertainlyCrit",
                                                           "eCanNotAddHP",
                                                           "eImmuneControl",
                                                           "eCanNotHurtMonster",
                                                           "eCanBossNotUseSkill",
                                                           "eStateCount"};
    // The size test has to come first, since the byte comes from the server and may lie past the
    // array.
    if (state < kNames.size() && kNames[state]) return kNames[state];
    return std::to_string(state);
}

// The hero's own permissions follow the states that forbid skills and moves.
void applyHeroState(AnData& record, std::uint8_t state, bool allowed) {
    if (state == static_cast<std::uint8_t>(BattleState::eCanNotUseSkill))
        record.canAttack = allowed;
    if (state == static_cast<std::uint8_t>(BattleState::eCanNotMove)) record.canMove = allowed;
}

// Permissions are the reverse of the state: adding state 3 passes allowed = false and clears
// canMove, and removing it sets canMove again.
void changeBattleState(const BattleCmdHandler::BattleStateChange& cmd, bool added) {
    const auto entity = living(cmd.entityId);
    if (!entity) return;
    engine::Log::info(std::string(added ? "获得状态:" : "移除状态:") + stateName(cmd.state));
    // The log line above is written for whatever entity was found; the permission flags are
    // changed for the hero alone.
    if (!isHero(cmd.entityId)) return;
    if (const auto record = entity->anData()) applyHeroState(*record, cmd.state, !added);
}

// Hops of the hero's magic item draw its chain lightning.
void driveChain(std::int64_t attackerId, const std::optional<BattleCmdHandler::Chain>& chain,
                std::int64_t struckId) {
    if (!chain) return;
    const auto& hero = PlayerData::getInstance().data();
    // The test for 0 keeps an attacker id of 0 from matching a hero whose faqi_id is 0.
    if (!hero || hero->faqi_id == 0 || attackerId != hero->faqi_id) return;
    LightingItem* item =
        LightingManager::instance().getItem(attackerId, static_cast<std::int32_t>(chain->skillId));
    if (item) item->Attack(static_cast<std::int32_t>(chain->index), struckId);
}

// Reads the record at the moment of the call, so callers must have set both hp and maxHp before.
void tellHp(const char* event, const AnData& record) {
    MsgUtil::dispatchToLua(
        {engine::Value(event), engine::Value(record.hp()), engine::Value(record.maxHp())});
}

// Makes a fresh skill entry for each launch, which lets doLaunchSkill change its attack_step
// without touching an entry held elsewhere. The aim is left to the caller: a point or a target id.
std::shared_ptr<QOR_AttackVO> launchOf(std::int64_t attackerId, std::int32_t skillId,
                                       std::uint8_t step, std::uint16_t level) {
    auto vo = std::make_shared<QOR_AttackVO>();
    vo->attacker = attackerId;
    vo->skillData = std::make_shared<QOR_SkillListVO>();
    vo->skillData->skillID(skillId);
    vo->skillData->skillLvl(level);
    vo->skillData->attack_step = step;
    return vo;
}

}  // namespace

void BattleResultHandler::doLaunchSkill(AnimalPlayer& attacker,
                                        const std::shared_ptr<QOR_AttackVO>& vo) {
    const auto& skill = vo->skillData->data;
    const bool heroAttacks = attacker.data() && isHero(attacker.data()->roleId);
    // The hero's own launch goes on only when its skill data is known and of the echoed type;
    // playing the others here would show them a second time.
    if (heroAttacks && (!skill || skill->skill_type() != kEchoedSkillType)) return;
    // The server's step counts for base skills only. Another skill sent with step 3 is played as
    // step 1, and so is one without data.
    if (!skill || !skill->isBaseSkill()) vo->skillData->attack_step = 1;
    vo->targets.clear();
    // Only a launch aimed by id at the hero registers the attacker as someone hurting it; a launch
    // at a point carries no such id from onActorLaunchSkill.
    if (!heroAttacks && vo->target != 0 && isHero(vo->target)) {
        if (const auto record = attacker.anData())
            PlayerData::getInstance().addTargetHurtMe(*record);
    }
    attacker.attack(vo);
}

void BattleResultHandler::onPlayerHpChanged() {
    const auto& hero = PlayerData::getInstance().data();
    if (hero) tellHp("PLAYER_ON_HP_CHANGE", *hero);
}

// The aim is relative to where the attacker stands on this client: at (300, 200) with dx -50 and
// dy 20 the skill goes to (250, 220).
void BattleResultHandler::onActorLaunchSkill(const LaunchSkill& cmd) {
    const auto attacker = living(cmd.attackerId);
    if (!attacker) return;
    auto vo = launchOf(cmd.attackerId, cmd.skillId, cmd.step, cmd.level);
    // The offsets travel as world units, unscaled.
    vo->targetPoint = attacker->currentPoint() +
                      engine::Vector2(static_cast<float>(cmd.dx), static_cast<float>(cmd.dy));
    doLaunchSkill(*attacker, vo);
}

void BattleResultHandler::onActorLaunchTargetSkill(const LaunchTargetSkill& cmd) {
    const auto attacker = living(cmd.attackerId);
    if (!attacker) return;
    auto vo = launchOf(cmd.attackerId, cmd.skillId, cmd.step, cmd.level);
    vo->target = cmd.targetId;
    doLaunchSkill(*attacker, vo);
}

void BattleResultHandler::onAddBattleState(const BattleStateChange& cmd) {
    changeBattleState(cmd, true);
}

void BattleResultHandler::onRemoveBattleState(const BattleStateChange& cmd) {
    changeBattleState(cmd, false);
}

void BattleResultHandler::onActorStruck(const Struck& cmd) {
    const auto struck = living(cmd.entityId);
    const auto record = struck ? struck->anData() : nullptr;
    if (!record) return;
    // Comes after the record check, so a strike on an entity without a record draws no lightning
    // either.
    driveChain(cmd.attackerId, cmd.chain, cmd.entityId);
    // The hp setter's event still carries the previous maxHp.
    record->hp(cmd.hp);
    record->maxHp(cmd.maxHp);
    // Text kind 2 marks a critical hit and 1 a plain one. The damage is negated for display: 120
    // is shown as -120.
    struck->showFlyText(cmd.critical ? 2 : 1, -cmd.damage, cmd.attackerId, -1);
    if (isHero(cmd.entityId)) onPlayerHpChanged();
    // In the arena the hero's HP change is reported twice, once by the general event above and
    // once by the arena's own.
    if (GlobalVar::isArenaFighting) {
        tellHp(isHero(cmd.entityId) ? "ON_ARENA_SELF_HP_CHANGE" : "ON_ARENA_ENEMY_HP_CHANGE",
               *record);
    }
    // The attacker may be null here. Its pointer is held by a temporary that lasts only for this
    // statement.
    struck->OnHurted(living(cmd.attackerId).get());
}

void BattleResultHandler::onActorRecoverHp(const SyncHp& cmd) {
    const auto entity = living(cmd.entityId);
    if (const auto record = entity ? entity->anData() : nullptr) {
        record->hp(cmd.hp);
        record->maxHp(cmd.maxHp);
    }
    // Outside the record check on purpose of the result: the hero's event goes out even when its
    // entity is not found.
    if (isHero(cmd.entityId)) onPlayerHpChanged();
}

void BattleResultHandler::onSkillEffect(const SkillEffect& cmd) {
    const auto entity = living(cmd.entityId);
    if (!entity) return;
    // A dodge is text kind 3 with the amount 0.
    if (cmd.dodged) entity->showFlyText(3, 0, cmd.attackerId, -1);
    driveChain(cmd.attackerId, cmd.chain, cmd.entityId);
}

void BattleResultHandler::onActorDied(const Die& cmd) {
    const auto dead = living(cmd.entityId);
    if (const auto record = dead ? dead->anData() : nullptr) {
        // The record must read 0 before checkDead runs with the killer's id.
        record->hp(0);
        dead->checkDead(cmd.killerId, 0);
        if (record->kind == AnKind::PLAYER) {
            dead->setHpBarState(false);
            auto* player = dynamic_cast<UserPlayer*>(dead.get());
            // A player who was fighting leaves that state on death; with another fight_state,
            // setState is not called.
            if (player && record->fight_state == 1) {
                record->fight_state = 0;
                player->setState(false);
            }
        }
    }
    if (!isHero(cmd.entityId)) return;
    // The killer is looked up without the AnimalPlayer cast, so a thing of another class can still
    // give its name. An unknown killer, or one without a record or nickname, gives an empty name.
    const auto killer = ThingUtil::instance().getThingById(cmd.killerId);
    const auto& killerRecord = killer ? killer->data() : nullptr;
    const std::string name = killerRecord ? killerRecord->nickname().value_or("") : "";
    MsgUtil::dispatchToLua({engine::Value("PLAYER_ON_DIE"), engine::Value(name)});
}

void BattleResultHandler::onBuffEventSync(const BuffEvent& cmd) {
    const auto entity = living(cmd.entityId);
    const auto record = entity ? entity->anData() : nullptr;
    if (!record) return;
    const auto buffId = static_cast<std::int32_t>(cmd.buffId);
    if (cmd.operation == 1) {
        auto buff = std::make_shared<QOR_BuffData>();
        buff->initData(buffId, cmd.lastTick);
        // Nothing checks for the same id already being in the list, so one buff can stand in it
        // more than once.
        record->buffDataList.push_back(buff);
        QOR_BuffData::sort(record->buffDataList);
        entity->playOneBuff(buff);
    } else if (cmd.operation == 2) {
        // Counted before removeBuffData changes the list. Every add played the buff once, so two
        // entries with id 7 need two removeOneBuff calls.
        const auto removed =
            std::count_if(record->buffDataList.begin(), record->buffDataList.end(),
                          [buffId](const auto& buff) { return buff && buff->buffId() == buffId; });
        record->removeBuffData(buffId);
        for (std::ptrdiff_t i = 0; i < removed; ++i) entity->removeOneBuff(buffId);
    }
    // The scripts hear of the hero's event for operations other than 1 and 2 too, though the lists
    // stay as they were.
    if (!isHero(cmd.entityId)) return;
    MsgUtil::dispatchToLua({engine::Value("CS2LUA_RECEIVE_BUFF"), engine::Value(cmd.buffValue),
                            engine::Value(cmd.buffId), engine::Value(cmd.operation),
                            engine::Value(cmd.lastTick)});
}

void BattleResultHandler::onActorRevived(const Revived& cmd) {
    const auto player =
        std::dynamic_pointer_cast<UserPlayer>(ThingUtil::instance().getThingById(cmd.entityId));
    const auto record = player ? player->anData() : nullptr;
    if (!record) return;
    // The place is set first, so the standing pose and the revival below happen at the new
    // position.
    player->revivid(cmd.x, cmd.y);
    // Alive until the real HP arrives.
    if (record->hp() <= 0) record->hp(1);
    player->forceUpdate(QOR_ActionConst::STAND, false, -1, 0, false);
    // Counterpart of the setState(false) in onActorDied.
    player->setState(true);
    // Worn parts come back, and the hero's automatic battle resumes.
    player->revive();
}

// Writes no HP: the record's values come with onActorRecoverHp. Types 2 and 3 show the amount as a
// positive number, and the hero's event is sent for the other types as well.
void BattleResultHandler::onRecoverHP(const RecoverHp& cmd) {
    if (cmd.recoveryType == 2 || cmd.recoveryType == 3) {
        if (const auto entity = living(cmd.entityId)) {
            entity->showFlyText(2, cmd.amount, cmd.entityId, -1);
        }
    }
    if (isHero(cmd.entityId)) onPlayerHpChanged();
}

void BattleResultHandler::onActorJumpTo(const JumpTo& cmd) {
    // The hero plays its own jumps.
    if (isHero(cmd.entityId)) return;
    if (const auto entity = living(cmd.entityId)) {
        entity->jumpTo({cmd.endX, cmd.endY}, static_cast<float>(cmd.jumpSpeed),
                       static_cast<float>(cmd.jumpAcc), cmd.action, -1);
        return;
    }
    // Described but not yet created: the entity will appear where it lands.
    if (const auto pending = LogicCenter::Instance().getActorData(cmd.entityId)) {
        // Only the described position is changed; there is no entity yet to play the jump.
        pending->px = cmd.endX;
        pending->py = cmd.endY;
    }
}

void BattleResultHandler::onActorRushTo(const RushTo& cmd) {
    if (isHero(cmd.entityId)) return;
    const auto entity = living(cmd.entityId);
    if (!entity) return;
    // A dartType of 1 plays RUSH, and other values play INJURY. Unlike a jump, a rush of an entity
    // not found leaves no trace in its pending data.
    entity->Rush({cmd.endX, cmd.endY},
                 cmd.dartType == 1 ? QOR_ActionConst::RUSH : QOR_ActionConst::INJURY);
}
