/*
 * Measures battle results beyond decoding: a recorded fight played through the real handlers and
 * entities, and the frame cost of the bolts drawn between two points. For the fight, a registry of
 * hero, rival and monsters is filled first, with the ids and table rows that the recorded commands
 * name, and the packets are then replayed in order. The bolt benchmark builds its own small scene
 * and steps the main loop on a manual clock. Both work on global engine and game state, which they
 * reset at the end.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/S2CBattleCMD.h"
#include "combat/effects/LightingManager.h"
#include "combat/effects/LinerController.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_SkillConfig.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "entities/records/UsData.h"
#include "net/ByteBuffer.h"
#include "ui/QOR_TextTweenDelay.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

using C = S2CBattleCMD;

constexpr std::int64_t kHero = 1;
constexpr std::int64_t kRival = 2;
constexpr int kMonsters = 6;
constexpr int kFightSeconds = 10;

// Writes one command after the command byte, as the world's handler passes it on.
class Fight {
  public:
    // The reference points into the vector and may dangle as soon as the next command is added, so
    // each command must be written completely before this is called again.
    ByteBuffer& next(C cmd) {
        packets.emplace_back();
        packets.back().WriteByte(static_cast<std::uint8_t>(cmd));
        return packets.back();
    }
    std::vector<ByteBuffer> packets;
};

// Wraps onto the six ids 100 to 105, so 8 gives 102. The registry is filled through the same
// function, so a monster named in the fight has a record there.
std::int64_t monsterId(int i) {
    return 100 + i % kMonsters;
}

// Ten seconds of the hero and a rival player against six monsters, as the server reports
// them: per second about 40 commands, strikes first, then launches, HP syncs, dodges, buffs,
// states, recoveries, deaths, revivals, jumps and rushes.
Fight recordedFight() {
    Fight fight;
    for (int second = 0; second < kFightSeconds; ++second) {
        for (int i = 0; i < 6; ++i) {
            // Each second goes through all six monsters but starts one further on: second 0 begins
            // with 100, second 1 with 101.
            const std::int64_t monster = monsterId(second + i);
            ByteBuffer& aim = fight.next(C::eLaunchTargetSkill);
            aim.WriteLong(monster), aim.WriteInt(2001), aim.WriteByte(1), aim.WriteUShort(1);
            aim.WriteLong(kHero);
            ByteBuffer& hit = fight.next(C::eStruck);
            hit.WriteLong(kHero), hit.WriteLong(monster), hit.WriteInt(5000 - second * 100);
            hit.WriteInt(5000), hit.WriteInt(35), hit.WriteByte(0), hit.WriteByte(0);
            hit.WriteByte(0);
        }
        for (int i = 0; i < 16; ++i) {
            const std::int64_t monster = monsterId(i);
            // There are as many even as odd monster ids and i wraps at six, so the hero strikes
            // 100, 102 and 104 and the rival 101, 103 and 105.
            const bool byHero = i % 2 == 0;
            ByteBuffer& hit = fight.next(C::eStruck);
            hit.WriteLong(monster), hit.WriteLong(byHero ? kHero : kRival);
            // Falls with each second and each strike but stays above zero: the last strike of
            // second 9 writes 3000 - 2250 - 15 = 735.
            hit.WriteInt(3000 - second * 250 - i), hit.WriteInt(3000), hit.WriteInt(250 + i);
            hit.WriteByte(i % 5 == 0), hit.WriteByte(0), hit.WriteByte(0);
        }
        for (int i = 0; i < 4; ++i) {
            ByteBuffer& launch = fight.next(C::eLaunchSkill);
            // The rival launches 2001 and the hero 2002, the two rows of the skill table, so both
            // skill types in it are exercised.
            launch.WriteLong(i % 2 ? kRival : kHero), launch.WriteInt(i % 2 ? 2001 : 2002);
            launch.WriteByte(1), launch.WriteUShort(1), launch.WriteInt(3), launch.WriteInt(-2);
            ByteBuffer& dodge = fight.next(C::eSkillEffect);
            dodge.WriteLong(monsterId(i)), dodge.WriteLong(kHero), dodge.WriteByte(i == 0);
            dodge.WriteByte(0);
        }
        for (int i = 0; i < 3; ++i) {
            ByteBuffer& sync = fight.next(C::eSyncHP);
            sync.WriteLong(i == 0 ? kHero : monsterId(i)), sync.WriteLong(0);
            sync.WriteInt(2000), sync.WriteInt(5000);
        }
        // Sends the same buff twice, first with operation 1 and then with operation 2.
        for (std::uint8_t operation : {1, 2}) {
            ByteBuffer& buff = fight.next(C::eBuffEvent);
            buff.WriteLong(second % 2 ? kHero : monsterId(second)), buff.WriteUInt(7);
            // Runs through 1, 2 and 3, the keys of the buff table, so a new value here needs a new
            // row there.
            buff.WriteUInt(1 + second % 3), buff.WriteByte(operation), buff.WriteInt(5);
        }
        // The state is added and then removed within the same second, so additions and removals
        // stay paired however often the fight is replayed.
        for (C which : {C::eAddBattleState, C::eRemoveBattleState}) {
            ByteBuffer& change = fight.next(which);
            change.WriteLong(kHero), change.WriteByte(3);
        }
        ByteBuffer& recover = fight.next(C::eRecoverHP);
        recover.WriteLong(kHero), recover.WriteInt(0), recover.WriteInt(0), recover.WriteInt(80);
        recover.WriteInt(2);
        ByteBuffer& jump = fight.next(C::eJumpTo);
        jump.WriteLong(monsterId(second)), jump.WriteInt(300), jump.WriteInt(-200);
        jump.WriteInt(10), jump.WriteInt(20), jump.WriteInt(5);
        ByteBuffer& rush = fight.next(C::eRushTo);
        rush.WriteLong(kRival), rush.WriteInt(100 * second), rush.WriteInt(0);
        rush.WriteByte(1);
        ByteBuffer& died = fight.next(C::eDie);
        // The monster that jumped earlier in this second is the one that dies, so its jump is
        // handled before its death.
        died.WriteLong(monsterId(second)), died.WriteLong(kHero);
        ByteBuffer& revived = fight.next(C::eReviviscent);
        revived.WriteLong(kRival), revived.WriteInt(0), revived.WriteInt(0);
    }
    return fight;
}

// Puts in place what the recorded commands refer to. The hero's record is shared: the player data
// and the hero entity hold the same object, so a change through one is seen through the other. The
// hero is added as an entity, while the rival and the monsters are added as records.
void makeRegistry() {
    auto& tables = QOR_ConfigManager::getInstance();
    tables.putTable("skill_cfg", engine::Json::parse(R"({
        "2001": {"skill_type": 1, "actions": "2"}, "2002": {"skill_type": 201, "actions": "2"}})"));
    tables.putTable("buff_cfg", engine::Json::parse(R"({"1": {"show_sort": 1},
        "2": {"show_sort": 2}, "3": {"show_sort": 1}})"));
    QOR_MapConfig::M_width = 40;
    QOR_MapConfig::M_height = 40;
    QOR_SceneRange::updateViewRange(0, 0);
    auto heroRecord = std::make_shared<RoleData>();
    heroRecord->roleId = kHero;
    heroRecord->kind = AnKind::PLAYER;
    GlobalVar::roleId = kHero;
    PlayerData::getInstance().data(heroRecord);
    auto hero = std::make_shared<RolePlayer>();
    hero->data(heroRecord);
    RolePlayer::setHero(hero);
    ThingUtil::instance().add(hero);
    auto rival = std::make_shared<UsData>();
    rival->roleId = kRival;
    rival->kind = AnKind::PLAYER;
    ThingUtil::instance().addUser(rival);
    for (int i = 0; i < kMonsters; ++i) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = monsterId(i);
        // Places the monsters at 0 to 5 along x, so that they do not share one position.
        record->px = static_cast<float>(i);
        ThingUtil::instance().addAnimal(record);
    }
}

// Undoes the registry and also resets managers that the fight itself may have filled. These are
// shared by the whole process, so a benchmark that runs later would otherwise start with this
// one's entities, tables and timers.
void clearRegistry() {
    RolePlayer::setHero(nullptr);
    ThingUtil::reset();
    PlayerData::reset();
    QOR_TextTweenDelay::dispose();
    QOR_ConfigManager::reset();
    QOR_SkillConfig::reset();
    QOR_BaseSkillVO::reset();
    QOR_FrameTimerManager::clear();
    QOR_SceneRange::reset();
    GlobalVar::reset();
    engine::MainLoop::reset();
}

// The whole fight through the command handlers, entities and records per iteration; the queued
// floating numbers are dropped between iterations, outside the timing.
void BM_RecordedFightThroughTheHandlers(benchmark::State& state) {
    engine::Log::setEcho(false);
    // Built once for the whole run, so from the second iteration on the entities start in the
    // state in which the previous fight left them.
    makeRegistry();
    Fight fight = recordedFight();
    for (auto _ : state) {
        for (ByteBuffer& packet : fight.packets) {
            // The previous iteration has read this packet, so it must be rewound or the decoder
            // would start where it stopped.
            packet.SetReadPosition(0);
            FightControl::OnBattleCmd(packet);
        }
        state.PauseTiming();
        // Without this the list would carry over from fight to fight and grow with the number of
        // iterations.
        QOR_TextTweenDelay::getInstance().delayList.clear();
        state.ResumeTiming();
    }
    const double commands =
        static_cast<double>(state.iterations()) * static_cast<double>(fight.packets.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(commands));
    state.counters["commands_per_s"] = benchmark::Counter(commands, benchmark::Counter::kIsRate);
    // Each second has 12 commands of the monsters' attacks, 16 strikes, 8 launches and dodges, 3
    // syncs, 4 buff and state changes and 5 single ones. That is 48, so ten seconds make 480.
    state.counters["commands_per_fight"] = static_cast<double>(fight.packets.size());
    clearRegistry();
}
BENCHMARK(BM_RecordedFightThroughTheHandlers)->Unit(benchmark::kMicrosecond);

// One fixed step of N bolts, each with a scrolling and a tiling line between two moving
// pivots; the rest of the frame is empty.
void BM_BoltsPerFixedStep(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    // With a manual clock, time moves only where the code below advances it, so the steps do not
    // depend on the speed of the machine.
    engine::Time::useManualClock();
    engine::Time::reset();
    std::vector<engine::Transform*> ends;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject* bolt = engine::GameObject::create("bolt");
        std::vector<engine::Ref<engine::LineRenderer>> lines;
        for (const char* name : {"core", "glow"}) {
            engine::GameObject* child = engine::GameObject::create(name);
            child->transform()->setParent(bolt->transform());
            auto* line = child->addComponent<engine::LineRenderer>();
            line->setSharedMaterial(std::make_shared<engine::Material>(nullptr, name));
            lines.emplace_back(line);
        }
        auto* liner = bolt->addComponent<LinerController>();
        // The first line, "core", goes to the animated renderers and the second, "glow", to the
        // scaled ones, so the order of the names above matters.
        liner->aniRenderers = {lines[0]};
        liner->scaleRenderers = {lines[1]};
        engine::Transform* from = engine::GameObject::create("from")->transform();
        engine::Transform* to = engine::GameObject::create("to")->transform();
        // Spreads the end points over x = 3 to 9, so neighbouring bolts differ in length: i = 8
        // gives 4.
        to->setPosition({static_cast<float>(i % 7) + 3, 1, 4});
        liner->startPivot(from);
        liner->endPivot(to);
        ends.push_back(to);
    }
    const double step = engine::Time::fixedDeltaTime();
    engine::Time::advanceManualClock(step);
    // One frame runs before the timed loop, so the work that new components do on their first
    // frame is not counted.
    engine::MainLoop::runFrame();
    for (auto _ : state) {
        // Shifts each end a little while the start stays where it is, so the bolts have a new
        // length in every frame. These small moves are part of the measured time.
        for (engine::Transform* end : ends) end->translate({0.01f, 0, 0});
        // Advances by exactly one fixed step before the frame; without it the clock would stand
        // still and no fixed step would come due.
        engine::Time::advanceManualClock(step);
        engine::MainLoop::runFrame();
    }
    state.counters["bolts"] = static_cast<double>(state.range(0));
    engine::MainLoop::reset();
    engine::Time::reset();
}
BENCHMARK(BM_BoltsPerFixedStep)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
