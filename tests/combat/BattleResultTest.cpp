/*
 * Checks what server battle packets do to entities, records, script events and floating numbers
 * once they have travelled the whole receiving path. Cmd and the small builder functions write
 * packets, deliver sends them over the loopback gateway and pumps the event queue until a trailing
 * probe has taken effect, and only then do the tests look at the state. Events reach a Lua table
 * and are read back as text. Both that table and the state of the entities carry over between
 * deliveries within a test, so later expectations build on earlier ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BattleFixture.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/S2CBattleCMD.h"
#include "combat/effects/QOR_BuffData.h"
#include "engine/lua/LuaState.h"
#include "entities/records/QOR_CharData.h"
#include "entities/records/RoleData.h"
#include "interp/host/ScriptManager.h"
#include "net/GameConnection.h"
#include "net/MessageDispatcher.h"
#include "net/NetworkManager.h"
#include "net/TestGateway.h"
#include "ui/QOR_TextTweenDelay.h"
#include "world/LogicCenter.h"

namespace {

using battle::BattleTest;
using nettest::TestGateway;
using C = S2CBattleCMD;

// One server battle packet as the gateway sends it: raw id 12, the 16-bit value the world's
// handler skips, the command and its fields.
class Cmd {
  public:
    explicit Cmd(C cmd) {
        body.WriteUShort(static_cast<std::uint16_t>(Logic2CltProtocol::eBattleCmd));
        body.WriteUShort(0);
        body.WriteByte(static_cast<std::uint8_t>(cmd));
    }
    // Each writer returns the packet itself, so fields are chained in wire order. Wider values
    // keep only their low bytes: i32(0xFFFFFFFF) writes four ff bytes, which a buff value reads
    // back as 4294967295.
    Cmd& u8(std::uint32_t v) { return body.WriteByte(static_cast<std::uint8_t>(v)), *this; }
    Cmd& u16(std::uint32_t v) { return body.WriteUShort(static_cast<std::uint16_t>(v)), *this; }
    Cmd& i32(std::int64_t v) { return body.WriteInt(static_cast<std::int32_t>(v)), *this; }
    Cmd& i64(std::int64_t v) { return body.WriteLong(v), *this; }
    std::vector<std::uint8_t> bytes() const { return body.CloneBytes(); }

  private:
    ByteBuffer body;
};

// The three closing bytes are the critical flag, a filler byte and a chain flag of 0, which ends
// the packet without a chain.
Cmd struck(std::int64_t id, std::int64_t attacker, std::int32_t hp, std::int32_t maxHp,
           std::int32_t damage, bool critical = false) {
    Cmd cmd(C::eStruck);
    cmd.i64(id).i64(attacker).i32(hp).i32(maxHp).i32(damage).u8(critical).u8(0).u8(0);
    return cmd;
}
// The chain flag is 1 here, so skill and index must follow; HP 500 of 1000 and damage 40 are
// fixed, which is where the -40 in the lightning test comes from.
Cmd chained(std::int64_t id, std::int64_t attacker, std::uint32_t skill, std::uint32_t index) {
    Cmd cmd(C::eStruck);
    cmd.i64(id).i64(attacker).i32(500).i32(1000).i32(40).u8(0).u8(0).u8(1).i32(skill).i32(index);
    return cmd;
}
// The zero in the middle fills the second 64-bit id that this command carries before its HP
// values.
Cmd syncHp(std::int64_t id, std::int32_t hp, std::int32_t maxHp) {
    Cmd cmd(C::eSyncHP);
    cmd.i64(id).i64(0).i32(hp).i32(maxHp);
    return cmd;
}
// The level is fixed at 3, the value that the launch test expects from skillLvl().
Cmd launch(std::int64_t attacker, std::int32_t skill, std::uint8_t step, std::int32_t dx = 0,
           std::int32_t dy = 0) {
    Cmd cmd(C::eLaunchSkill);
    cmd.i64(attacker).i32(skill).u8(step).u16(3).i32(dx).i32(dy);
    return cmd;
}
// Step 2 and level 3 are fixed; a target id takes the place of the offsets that launch writes.
Cmd launchAt(std::int64_t attacker, std::int32_t skill, std::int64_t target) {
    Cmd cmd(C::eLaunchTargetSkill);
    cmd.i64(attacker).i32(skill).u8(2).u16(3).i64(target);
    return cmd;
}
Cmd state(C which, std::int64_t id, std::uint8_t value) {
    Cmd cmd(which);
    cmd.i64(id).u8(value);
    return cmd;
}
Cmd die(std::int64_t id, std::int64_t killer) {
    Cmd cmd(C::eDie);
    cmd.i64(id).i64(killer);
    return cmd;
}
// The last field is the tick, fixed at 30, which returns as the final part of each buff event.
Cmd buff(std::int64_t id, std::uint32_t buffId, std::uint8_t operation, std::uint32_t value = 7) {
    Cmd cmd(C::eBuffEvent);
    cmd.i64(id).i32(value).i32(buffId).u8(operation).i32(30);
    return cmd;
}

// The fixture's registry behind the real road of a battle packet: the loopback gateway, the
// socket thread, the drained event queue, the dispatcher and the world's sync handler. The
// scripts are a real Lua machine whose "CS2LuaEvent" notes each event as its values joined by
// "|".
class BattleResultTest : public BattleTest {
  protected:
    // The registry is built first because the world's handler looks entities up in it, and the
    // script callback is in place before the first packet can arrive.
    void SetUp() override {
        BattleTest::SetUp();
        resetNet();
        lua = std::make_unique<engine::LuaState>();
        // Values go through tostring one by one, with the inner parentheses cutting select to a
        // single result, so a nil becomes text instead of breaking table.concat.
        lua->doString(R"(
            events = {}
            function CS2LuaEvent(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                events[#events + 1] = table.concat(parts, "|")
            end)");
        MsgUtil::setScriptCall([this](std::string_view function, const engine::Value::Array& args) {
            lua->call(function, args);
        });
        LogicCenter::Instance().Init();
        GameConnection::Intervals fast;
        fast.pass = std::chrono::milliseconds(1);
        GameConnection::Instance().SetIntervals(fast);
        GameConnection::Instance().Connect("127.0.0.1", gateway.port());
        ASSERT_TRUE(gateway.accept());
        // No wait for the key's event is needed here: deliver pumps the queue until its probe
        // arrives, and that includes whatever was queued earlier.
        gateway.sendKey(0x2B2B);
    }
    void TearDown() override {
        resetNet();
        // The callback captures this test and uses lua, so it is removed before the Lua machine is
        // destroyed.
        MsgUtil::setScriptCall({});
        lua.reset();
        BattleTest::TearDown();
    }
    // Runs before and after each test, because these objects are shared by the whole process and
    // would carry connections, handlers or queued numbers into the next test.
    static void resetNet() {
        GameConnection::reset();
        NetworkManager::reset();
        MessageDispatcher::reset();
        LogicCenter::reset();
        ScriptManager::Install(nullptr);
        QOR_TextTweenDelay::dispose();
    }

    // Sends the packets, then a probe (an HP sync of monster 102 to a new value), and drains
    // until the probe has been applied: everything sent before it has been handled.
    void deliver(std::initializer_list<Cmd> commands) {
        for (const Cmd& cmd : commands) {
            gateway.send(TestGateway::dataFrame(Gate2CltProtocol::eRawPacket, cmd.bytes()));
        }
        // The first probe sets 10001, the next 10002, so a value left by an earlier probe cannot
        // end the wait. Tests must leave monster 102 alone, and have to allow for the extra HP
        // event the probe causes.
        const std::int32_t mark = ++probes + 10000;
        gateway.send(
            TestGateway::dataFrame(Gate2CltProtocol::eRawPacket, syncHp(102, mark, mark).bytes()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Packets arrive on the socket thread but take effect in processEvents on this one, hence
        // the pumping with short sleeps. After ten seconds the assertion returns from deliver.
        while (monsters[2]->anData()->hp() != mark) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the probe never arrived";
            NetworkManager::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The script events whose name starts with prefix, in order.
    std::vector<std::string> scriptEvents(const std::string& prefix) {
        std::vector<std::string> out;
        // unpack returns the table as separate values, one per event. The table is not emptied
        // between deliveries, so counts are totals for the test so far; an empty prefix selects
        // all events.
        for (const engine::Value& v : lua->doString("return unpack(events)")) {
            if (v.asText().starts_with(prefix)) out.push_back(v.asText());
        }
        return out;
    }
    // The floating numbers queued: over whom, by whom, kind, value and source.
    static std::vector<std::string> flyTexts() {
        // An entry such as "100 by 1: 2 -250 @1" reads as over entity 100, by entity 1, kind 2,
        // value -250, source 1.
        std::vector<std::string> out;
        for (const QOR_TextTweenData& text : QOR_TextTweenDelay::getInstance().delayList) {
            out.push_back(std::to_string(text.showId) + " by " + std::to_string(text.attackerId) +
                          ": " + std::to_string(text.type) + " " + std::to_string(text.num) + " @" +
                          std::to_string(text.attSource));
        }
        return out;
    }
    // Compares entire lines; a line that only contains the text does not count.
    bool logged(const std::string& line) const {
        return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
    }
    // The hero's record belongs to PlayerData, so it can still be read after the hero's entity has
    // left the registry.
    RoleData& heroRecord() { return *PlayerData::getInstance().data(); }

    TestGateway gateway;
    std::unique_ptr<engine::LuaState> lua;
    int probes = 0;
};

TEST_F(BattleResultTest, AStrikeSetsHpThenMaxHpAndShowsOnlyWhatConcernsTheHero) {
    deliver({struck(100, kHero, 750, 2000, 250, true), struck(101, kPlayer, 900, 1000, 100)});
    const auto& hit = *monsters[0]->anData();
    EXPECT_EQ(hit.hp(), 750);
    EXPECT_EQ(hit.maxHp(), 2000);
    EXPECT_EQ(monsters[1]->anData()->hp(), 900);
    // The hp setter's event comes first, with the old maximum.
    const auto hpEvents = scriptEvents("ON_MONSTER_HP|750|");
    // Monsters start with a maximum of 1. Setting the maximum first would make this event report
    // 2000, and a second event with 750 would mean that the maximum's setter speaks as well.
    ASSERT_EQ(hpEvents.size(), 1u);
    EXPECT_TRUE(hpEvents[0].starts_with("ON_MONSTER_HP|750|1|")) << hpEvents[0];
    // A critical by the hero shows; the other player's strike shows nothing.
    EXPECT_EQ(flyTexts(), std::vector<std::string>{"100 by 1: 2 -250 @1"});
    EXPECT_TRUE(scriptEvents("PLAYER_ON_HP_CHANGE").empty());
}

TEST_F(BattleResultTest, TheHeroHearsItsHpAndArenaFightsHearBothSides) {
    deliver({struck(kHero, 100, 800, 1200, 40), syncHp(kHero, 820, 1200)});
    // The sync came after the strike, so its 820 replaces the 800. Unlike the monster event, the
    // hero's events below already carry the new maximum of 1200.
    EXPECT_EQ(heroRecord().hp(), 820);
    EXPECT_EQ(
        scriptEvents("PLAYER_ON"),
        (std::vector<std::string>{"PLAYER_ON_HP_CHANGE|800|1200", "PLAYER_ON_HP_CHANGE|820|1200"}));
    EXPECT_TRUE(scriptEvents("ON_ARENA").empty());
    // The hero struck by a monster: a number without a source flash.
    EXPECT_EQ(flyTexts(), std::vector<std::string>{"1 by 100: 1 -40 @0"});

    GlobalVar::isArenaFighting = true;
    deliver({struck(kHero, kPlayer, 700, 1200, 120), struck(kPlayer, kHero, 300, 900, 50)});
    // The hero's own HP first, then the arena's view of each side.
    const auto all = scriptEvents("");
    // The very last event belongs to the probe of this delivery, so the range stops one short of
    // the end and takes the four before it.
    const std::vector<std::string> lastFour(all.end() - 5, all.end() - 1);
    EXPECT_EQ(lastFour,
              (std::vector<std::string>{
                  "PLAYER_ON_HP_CHANGE|700|1200", "ON_ARENA_SELF_HP_CHANGE|700|1200",
                  "ON_MONSTER_HP|300|1|0||1|200|rival|0|0", "ON_ARENA_ENEMY_HP_CHANGE|300|900"}));

    // The sync is told even while the hero's entity is away, with the record as it stands; the
    // strike needs the entity.
    ThingUtil::instance().removeThing(kHero);
    deliver({syncHp(kHero, 5, 1200), struck(kHero, 100, 1, 1200, 4)});
    const auto told = scriptEvents("PLAYER_ON");
    // Three events come from 800, 820 and 700, the fourth from the sync of 5. That one reports 700
    // because no entity was there to take the new HP, and the strike adds no event.
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told.back(), "PLAYER_ON_HP_CHANGE|700|1200");
}

TEST_F(BattleResultTest, LaunchesPlayForOthersAndOnlyEchoedSkillsForTheHero) {
    // Skill 2001 has type 1 and 2003 type 5; only 2002, with type 201, is accepted from the server
    // for the hero.
    deliver({launch(kHero, 2001, 1), launch(kHero, 2003, 1)});
    EXPECT_EQ(heroRecord().attacking, nullptr) << "the hero plays its own skills";
    deliver({launch(kHero, 2002, 1)});
    ASSERT_NE(heroRecord().attacking, nullptr);
    EXPECT_EQ(heroRecord().attacking->skillData->skillID(), 2002);

    // Offsets are world units; a base skill keeps its combo step, any other starts at 1.
    const engine::Vector2 at = monsters[0]->currentPoint();
    // The offsets are added as they are, 300 and -4 units, and not divided by 100 like the
    // positions in jumps and revivals.
    deliver({launch(100, 2003, 2, 300, -4), launch(101, 2001, 3)});
    const auto& base = monsters[0]->anData()->attacking;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->targetPoint, at + engine::Vector2(300, -4));
    EXPECT_EQ(base->skillData->attack_step, 2);
    EXPECT_EQ(base->skillData->skillLvl(), 3);
    EXPECT_TRUE(base->targets.empty());
    ASSERT_NE(monsters[1]->anData()->attacking, nullptr);
    // Skill 2001 is not a base skill, so the step 3 in the packet is replaced by 1, while 2003
    // kept its step 2.
    EXPECT_EQ(monsters[1]->anData()->attacking->skillData->attack_step, 1);

    // A player aiming at the hero is one who hurt it; a monster is not recorded.
    deliver({launchAt(kPlayer, 2001, kHero), launchAt(100, 2001, kHero)});
    const auto& aimed = other->anData()->attacking;
    ASSERT_NE(aimed, nullptr);
    EXPECT_EQ(aimed->target, kHero);
    // An aimed launch records the target's id and leaves the point at zero; a launch with offsets
    // does the opposite and has no targets.
    EXPECT_EQ(aimed->targetPoint, engine::Vector2::zero());
    EXPECT_EQ(heroRecord().hurtsMe.size(), 1u);
    EXPECT_TRUE(heroRecord().hurtsMe.contains(kPlayer));
}

TEST_F(BattleResultTest, AStrikePlaysTheAttackersCurrentAttackOnTheVictim) {
    // The launch has to come before the strike, since the strike plays the attack its attacker is
    // currently carrying out. Entity 555 is not registered.
    deliver({launchAt(kPlayer, 2001, 101), struck(101, kPlayer, 900, 1000, 100),
             struck(100, 555, 900, 1000, 100)});
    EXPECT_EQ(monsters[1]->curAction(), QOR_ActionConst::INJURY);
    // Without its attacker in the registry the victim only takes the HP.
    EXPECT_EQ(monsters[0]->anData()->hp(), 900);
    EXPECT_EQ(monsters[0]->curAction(), QOR_ActionConst::STAND);
}

TEST_F(BattleResultTest, BattleStatesSetTheHerosPermissionsAndLogEveryState) {
    // The rows run in order on one hero, and the two flags are its state after all rows so far:
    // canAttack turns false in the second row and stays so until the sixth. The number 42 has no
    // name and is logged as digits.
    const struct {
        C command;
        std::int64_t id;
        std::uint8_t state;
        const char* line;
        bool canMove;
        bool canAttack;
    } cases[] = {
        {C::eAddBattleState, kHero, 3, "获得状态:eCanNotMove", false, true},
        {C::eAddBattleState, kHero, 2, "获得状态:eCanNotUseSkill", false, false},
        {C::eRemoveBattleState, kHero, 3, "移除状态:eCanNotMove", true, false},
        {C::eAddBattleState, 100, 3, "获得状态:eCanNotMove", true, false},
        {C::eAddBattleState, kHero, 42, "获得状态:42", true, false},
        {C::eRemoveBattleState, kHero, 2, "移除状态:eCanNotUseSkill", true, true},
        {C::eAddBattleState, kHero, 1, "获得状态:eInvincible", true, true},
    };
    for (const auto& c : cases) {
        // The first and fourth rows expect the same line, so without clearing, the earlier one
        // could satisfy the later check.
        log.lines.clear();
        deliver({state(c.command, c.id, c.state)});
        EXPECT_TRUE(logged(c.line)) << c.line;
        EXPECT_EQ(heroRecord().canMove, c.canMove) << c.line;
        EXPECT_EQ(heroRecord().canAttack, c.canAttack) << c.line;
    }
    EXPECT_TRUE(monsters[0]->anData()->canMove) << "other entities only log";
    log.lines.clear();
    deliver({state(C::eAddBattleState, 555, 3)});
    EXPECT_FALSE(logged("获得状态:eCanNotMove")) << "nobody to log for";
}

TEST_F(BattleResultTest, DeathsEndTheEntityAndTellTheScriptsWhoKilledTheHero) {
    // The fight state and the visible HP bar are set up beforehand so that the death has something
    // to undo.
    other->anData()->fight_state = 1;
    other->setHpBarState(true);
    ASSERT_TRUE(other->hpObj);
    ASSERT_TRUE(other->hpObj->activeSelf());
    deliver({die(kPlayer, kHero), die(100, kHero)});
    EXPECT_EQ(other->anData()->hp(), 0);
    EXPECT_FALSE(other->hpObj->activeSelf());
    EXPECT_EQ(other->anData()->fight_state, 0);
    EXPECT_FALSE(other->canBeSelected());
    EXPECT_FALSE(monsters[0]->canBeSelected());
    EXPECT_TRUE(scriptEvents("PLAYER_ON_DIE").empty());

    // The registered killer is reported by nickname, the unknown 555 by an empty name. The later
    // death, sent after the hero's entity is removed, still produces an event.
    deliver({die(kHero, kPlayer), die(kHero, 555)});
    EXPECT_EQ(heroRecord().hp(), 0);
    ThingUtil::instance().removeThing(kHero);
    deliver({die(kHero, kPlayer)});
    EXPECT_EQ(
        scriptEvents("PLAYER_ON_DIE"),
        (std::vector<std::string>{"PLAYER_ON_DIE|rival", "PLAYER_ON_DIE|", "PLAYER_ON_DIE|rival"}));
}

TEST_F(BattleResultTest, BuffsKeepASortedListAndTheHeroHearsEveryEvent) {
    // The order follows show_sort, which is 1 for buff 2, 2 for buff 1 and 3 for buff 5. Operation
    // 1 adds an entry even when the buff is already listed, so buff 1 appears twice, while
    // operation 3 on buff 2 adds none.
    deliver({buff(kHero, 5, 1), buff(kHero, 1, 1), buff(kHero, 2, 1), buff(kHero, 1, 1),
             buff(kHero, 2, 3, 0xFFFFFFFF)});
    auto ids = [&] {
        std::vector<std::int32_t> out;
        for (const auto& record : heroRecord().buffDataList) out.push_back(record->buffId());
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{2, 1, 1, 5}));
    EXPECT_EQ(heroRecord().buffDataList.back()->lask_tick, 30);
    // One effect however often the buff came.
    ASSERT_EQ(hero->buffList.size(), 1u);
    EXPECT_EQ(hero->buffList[0]->eId, "fx_shield");
    // Operation 2 removes both entries of buff 1 and with them its effect. Removing the unlisted
    // buff 9 changes nothing, and operation 0 leaves buff 5 in place.
    deliver({buff(kHero, 1, 2), buff(kHero, 9, 2), buff(kHero, 5, 0)});
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{2, 5}));
    EXPECT_TRUE(hero->buffList.empty());
    const auto told = scriptEvents("CS2LUA_RECEIVE_BUFF");
    // Five events from the first delivery and three from the second: the hero's scripts hear of
    // operations that left the list unchanged too.
    ASSERT_EQ(told.size(), 8u);
    EXPECT_EQ(told[0], "CS2LUA_RECEIVE_BUFF|7|5|1|30");
    EXPECT_EQ(told[4], "CS2LUA_RECEIVE_BUFF|4294967295|2|3|30");
    EXPECT_EQ(told[7], "CS2LUA_RECEIVE_BUFF|7|5|0|30");

    // Others keep their lists silently.
    deliver({buff(100, 1, 1)});
    EXPECT_EQ(monsters[0]->anData()->buffDataList.size(), 1u);
    EXPECT_EQ(scriptEvents("CS2LUA_RECEIVE_BUFF").size(), 8u);
}

TEST_F(BattleResultTest, OnlyPlayersReviveAliveAtTheirNewPlace) {
    deliver({die(kPlayer, kHero), die(100, kHero)});
    Cmd player(C::eReviviscent);
    player.i64(kPlayer).i32(1234).i32(-250);
    Cmd monster(C::eReviviscent);
    monster.i64(100).i32(0).i32(0);
    deliver({player, monster});
    // The packet carries only a place, here 1234 and -250 hundredths, so the revived player gets
    // an HP of 1.
    EXPECT_EQ(other->anData()->hp(), 1);
    EXPECT_EQ(other->currentPoint(), engine::Vector2(12.34f, -2.5f));
    EXPECT_TRUE(other->canBeSelected());
    EXPECT_EQ(other->curAction(), QOR_ActionConst::STAND);
    // The monster received the same command and stays dead, with no HP and not selectable.
    EXPECT_EQ(monsters[0]->anData()->hp(), 0);
    EXPECT_FALSE(monsters[0]->canBeSelected());
}

TEST_F(BattleResultTest, DodgesAndRecoveriesShowTheirTexts) {
    Cmd dodged(C::eSkillEffect);
    dodged.i64(100).i64(kHero).u8(1).u8(0);
    Cmd hit(C::eSkillEffect);
    hit.i64(101).i64(kHero).u8(0).u8(0);
    auto recover = [](std::int64_t id, std::int32_t amount, std::int32_t type) {
        Cmd cmd(C::eRecoverHP);
        // The two zero ints together fill the 64-bit id that stands between the entity and the
        // amount.
        cmd.i64(id).i32(0).i32(0).i32(amount).i32(type);
        return cmd;
    };
    // Of these, the plain hit, the hero's recovery of type 1 and the monster's recovery produce no
    // floating number.
    deliver({dodged, hit, recover(kHero, 120, 3), recover(kHero, 60, 1), recover(kHero, 30, 2),
             recover(100, 80, 2)});
    EXPECT_EQ(flyTexts(), (std::vector<std::string>{"100 by 1: 3 0 @1", "1 by 1: 2 120 @0",
                                                    "1 by 1: 2 30 @0"}));
    // Recovery changes no HP; the real value follows in a sync.
    EXPECT_EQ(heroRecord().hp(), 1);
    // One event for each of the hero's three recoveries, including the one of type 1 that shows no
    // number.
    EXPECT_EQ(scriptEvents("PLAYER_ON_HP_CHANGE").size(), 3u);
}

TEST_F(BattleResultTest, OthersJumpAndRushWhileTheHerosOwnAreIgnored) {
    Cmd jump(C::eJumpTo);
    jump.i64(100).i32(550).i32(300).i32(10).i32(20).i32(5);
    Cmd heroJump(C::eJumpTo);
    heroJump.i64(kHero).i32(900).i32(900).i32(10).i32(20).i32(5);
    // Entity 300 has a record waiting but no entity yet. A jump that arrives this early is stored
    // in the record, -1250 and 75 becoming -12.5 and 0.75, so that the position is not lost.
    auto pending = LogicCenter::Instance().addPreCreateData(300, AnKind::MONSTER);
    Cmd early(C::eJumpTo);
    early.i64(300).i32(-1250).i32(75).i32(10).i32(20).i32(5);
    Cmd rush(C::eRushTo);
    rush.i64(101).i32(1000).i32(0).u8(1);
    Cmd knocked(C::eRushTo);
    knocked.i64(kPlayer).i32(0).i32(1000).u8(2);
    deliver({jump, heroJump, early, rush, knocked});
    // The action number 5 is taken from the jump packet. For rushes the last byte decides: 1 plays
    // the rush, 2 plays the injury of someone knocked back.
    EXPECT_EQ(monsters[0]->curAction(), 5);
    EXPECT_EQ(monsters[1]->curAction(), QOR_ActionConst::RUSH);
    EXPECT_EQ(other->curAction(), QOR_ActionConst::INJURY);
    EXPECT_EQ(hero->curAction(), QOR_ActionConst::STAND);
    EXPECT_FLOAT_EQ(pending->px, -12.5f);
    EXPECT_FLOAT_EQ(pending->py, 0.75f);
    // The jump lands where the server said.
    for (int i = 0; i < 100; ++i) {
        // A hundred steps of 0.02 seconds give the jump two seconds to finish before the landing
        // point is checked.
        advance(0.02);
        tick();
    }
    EXPECT_EQ(monsters[0]->currentPoint(), engine::Vector2(5.5f, 3));
}

TEST_F(BattleResultTest, TheMagicItemsChainedHitsDrawItsLightning) {
    // Both hits carry a chain of skill 3001, but only the attacker 9, set as the hero's faqi_id,
    // gets lightning; player 200 must leave no entry.
    deliver({chained(100, kFaqi, 3001, 1), chained(101, kPlayer, 3001, 1)});
    pumpAll();
    LightingItem* chain = LightingManager::instance().getItem(kFaqi, 3001);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->list.size(), 1u);
    EXPECT_EQ(chain->lastTargetId, 100);
    EXPECT_FALSE(LightingManager::instance().lightingDic.contains(kPlayer));
    // The magic item's hit shows as the hero's, from source 2.
    EXPECT_EQ(flyTexts(), std::vector<std::string>{"100 by 9: 1 -40 @2"});

    Cmd effect(C::eSkillEffect);
    // A skill effect without damage can carry a chain too: dodged is 0, the chain flag 1, then
    // skill and index. It extends the same item, so the list grows to 2 and the last target moves
    // from 100 to 101.
    effect.i64(101).i64(kFaqi).u8(0).u8(1).i32(3001).i32(1);
    deliver({effect});
    pumpAll();
    ASSERT_EQ(chain->list.size(), 2u);
    EXPECT_EQ(chain->lastTargetId, 101);
}

TEST_F(BattleResultTest, AnEntityThatIsNotLivingIgnoresEveryCommand) {
    // A boss tomb keeps a living record on a plain displayed entity.
    auto record = std::make_shared<QOR_CharData>();
    record->roleId = 400;
    record->hp(50);
    ThingUtil::instance().addBossDeadThing(record);
    Cmd revived(C::eReviviscent);
    revived.i64(400).i32(100).i32(100);
    Cmd rush(C::eRushTo);
    rush.i64(400).i32(100).i32(100).u8(1);
    // Each of these commands changes something on a living entity. The strike names the hero as
    // attacker, which would otherwise queue a number, and the revival would move the entity to (1,
    // 1).
    deliver({struck(400, kHero, 10, 100, 40), syncHp(400, 20, 100), die(400, kHero),
             buff(400, 1, 1), state(C::eAddBattleState, 400, 3), launch(400, 2001, 1), revived,
             rush});
    EXPECT_EQ(record->hp(), 50);
    EXPECT_TRUE(record->buffDataList.empty());
    EXPECT_EQ(record->attacking, nullptr);
    EXPECT_TRUE(flyTexts().empty());
    EXPECT_FALSE(logged("获得状态:eCanNotMove"));
    EXPECT_EQ(ThingUtil::instance().getThingById(400)->currentPoint(), engine::Vector2::zero());
}

}  // namespace
