/*
 * Checks how FightControl turns skill requests into attacks: at once, queued behind a running
 * attack, dropped when too close together, or delayed by a walk and a rush towards a far target.
 * The fixture swaps the hero's usual map for open ground and teaches four skills from a small
 * table, so timings and reaches are known. Attacks are counted by their script event, or read as
 * bytes from the loopback gateway when a test connects. Game time moves only by ticks of 0.02 s,
 * so waiting for a packet never shifts a skill's timing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "data/QOR_ConfigManager.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "world/QOR_MapConfig.h"

namespace {

using engine::Vector2;

constexpr std::int32_t kBase = 400001001;  // a base skill: 3 steps of 0.5 s, reach 3
constexpr std::int32_t kSelf = 7006;       // cast on the hero
constexpr std::int32_t kFromServer = 7007;
constexpr std::int32_t kJump = QOR_SkillConst::JUMP_SKILL;

// The hero on open ground of 20 x 3 units with its skills learned; the "default" timer ticks.
class FightControlTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        QOR_BaseSkillVO::reset();
        QOR_SkillDataCenter::reset();
        // Each cell of the 20 by 3 map goes into the walk mesh, so no gap stops a walk or rush
        // along x.
        std::vector<std::pair<int, int>> squares;
        for (int column = 0; column < 20; ++column)
            for (int row = 0; row < 3; ++row) squares.emplace_back(column, row);
        loadMap(std::vector<std::string>(3, std::string(20, '1')), 100, squares);
        QOR_MapConfig::cellWidth = 1;
        // Distances are in hundredths of a unit, so 300 is a reach of 3. The base skill has one
        // action time for each of its three steps.
        QOR_ConfigManager::getInstance().putTable(
            "skill_cfg",
            {{std::to_string(kBase),
              {{"skill_type", 5},
               {"distance", 300},
               {"onrushRange", "2,5"},
               {"actions", "2,3,4"},
               {"action_time", "0.5,0.5,0.5"},
               {"aoeType", 0}}},
             {std::to_string(kSelf),
              {{"skill_type", 201}, {"distance", 100}, {"aoeType", 6}, {"action_time", "0.4"}}},
             {std::to_string(kFromServer),
              {{"skill_type", 201},
               {"distance", 500},
               {"aoeType", 2},
               {"object", 5},
               {"object_from_server", 1},
               {"action_time", "0.4"}}},
             {std::to_string(kJump),
              {{"skill_type", 201}, {"distance", 400}, {"actionEffect", "1000,2000"}}}});
        h = &hero(1.5f, 1.5f);
        // The hero must have learned a skill for its cooldown stamp to have a place, so each skill
        // gets a record under its id.
        for (std::int32_t id : {kBase, kSelf, kFromServer, kJump}) {
            auto learned = std::make_shared<QOR_SkillListVO>();
            learned->skillID(id);
            QOR_SkillDataCenter::instance().UpdateSkillData(id, learned);
        }
        tick(50);  // clear of the first second
    }
    void TearDown() override {
        // The skill data goes first and the base fixture last, as the base takes down the entities
        // and the engine loop.
        QOR_SkillDataCenter::reset();
        QOR_BaseSkillVO::reset();
        HeroTest::TearDown();
    }
    std::shared_ptr<MonsterData> monster(std::int64_t id, Vector2 at) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->kind = AnKind::MONSTER;
        record->px = at.x;
        record->py = at.y;
        // Hit points above 0 make it a living target.
        record->hp(10);
        ThingUtil::instance().addAnimal(record);
        return record;
    }
    // The events are not cleared within a test, so this is a running total and the tests compare
    // it with the sum so far.
    int attacks() const {
        return static_cast<int>(std::count(events.begin(), events.end(), "ON_PLAY_SKILL"));
    }
    // The skill attack command's bytes after the command header.
    std::string nextAttack() {
        // Other packets, such as moves, are read and thrown away until an attack or a timeout
        // comes. The header is five bytes of three characters each, hence the cut at 15.
        for (std::string hex = nextPacket(); hex != "none"; hex = nextPacket()) {
            if (hex.rfind("03 00 01 0f 00 ", 0) == 0) return hex.substr(15);
        }
        return "none";
    }

    RolePlayer* h = nullptr;
};

TEST_F(FightControlTest, RequestsAreSpacedAndQueuedBehindARunningAttack) {
    monster(50, {2.5f, 1.5f});
    FightControl& fight = *h->fightControl;
    fight.useSkill(kBase, 50, false, true);
    EXPECT_EQ(attacks(), 1);
    EXPECT_TRUE(fight.isFighting());
    // Both requests come while the first attack runs. The queue holds a single skill, so the
    // second request replaces the first instead of lining up behind it.
    fight.useSkill(kSelf, 0, false, true);
    fight.useSkill(kBase, 50, false, true);
    EXPECT_EQ(fight.nextSkill(), kBase) << "the latest request stays queued";
    EXPECT_EQ(attacks(), 1);
    // The action time of 0.5 s is 25 ticks: after 24 the queued skill still waits, after 26 it has
    // gone out and the queue is empty.
    tick(24);
    EXPECT_EQ(attacks(), 1) << "not before the action time is over";
    tick(2);
    EXPECT_EQ(attacks(), 2);
    EXPECT_EQ(fight.nextSkill(), 0);

    // The jump skill keeps the hero busy 0.1 s only: a request 0.2 s after it is dropped by
    // the spacing, not queued.
    tick(30);
    fight.useSkill(kJump, 0, false, true);
    EXPECT_EQ(attacks(), 3);
    h->cancelJumpAndRushActions();  // landed at once
    tick(10);
    fight.useSkill(kSelf, 0, false, true);
    EXPECT_EQ(attacks(), 3) << "0.2 s after the last";
    EXPECT_EQ(fight.nextSkill(), 0);
    // Now 0.32 s after the jump, which is enough. The dropped request came only 0.12 s ago, so a
    // dropped request does not restart the spacing.
    tick(6);
    fight.useSkill(kSelf, 0, false, true);
    EXPECT_EQ(attacks(), 4);
}

TEST_F(FightControlTest, BaseAttacksCycleTheirComboSteps) {
    monster(50, {2.5f, 1.5f});
    connect();
    FightControl& fight = *h->fightControl;
    std::vector<std::string> steps;
    auto stepSent = [&] {
        const std::string bytes = nextAttack();
        // The step is the seventh byte, after two direction bytes and four of the skill id, so it
        // starts at character 18.
        return bytes == "none" ? std::string("none") : bytes.substr(18, 2);
    };
    for (int i = 0; i < 4; ++i) {
        fight.useSkill(kBase, 50, false, true);
        steps.push_back(stepSent());
        // One second is longer than a step's 0.5 s, so the next request is neither queued nor
        // dropped, yet short enough to keep the combo going.
        tick(50);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"01", "02", "03", "01"}));
    // After a pause of 4 s the stored step goes once more, then the combo starts at 1.
    tick(200);
    // The fourth attack was step 1 and left step 2 stored. The pause does not change that step but
    // the one after it, which is 1 instead of 3.
    fight.useSkill(kBase, 50, false, true);
    EXPECT_EQ(stepSent(), "02");
    tick(50);
    fight.useSkill(kBase, 50, false, true);
    EXPECT_EQ(stepSent(), "01");
}

TEST_F(FightControlTest, SkillsButTheBaseOneStampTheirCooldown) {
    std::vector<std::int32_t> cooled;
    MsgUtil::addEventListener("SKILL_COOLDOWN",
                              MsgUtil::funcDelegate::withKey(
                                  engine::DelegateKey::named(this, "cd"), [&](const std::any& id) {
                                      // This form of any_cast throws on another type, so the
                                      // listener also pins the event's content to a 32-bit skill
                                      // id.
                                      cooled.push_back(std::any_cast<std::int32_t>(id));
                                  }));
    monster(50, {2.5f, 1.5f});
    h->fightControl->useSkill(kBase, 50, false, true);
    // 0.6 s outlasts the base attack, so the next skill is cast at once and not queued. Its stamp
    // can then be compared with the present time.
    tick(30);
    h->fightControl->useSkill(kSelf, 0, false, true);
    EXPECT_EQ(cooled, (std::vector<std::int32_t>{kSelf}));
    EXPECT_FLOAT_EQ(QOR_SkillDataCenter::instance().getSkillData(kSelf)->lastUseTime,
                    static_cast<float>(engine::Time::realtimeSinceStartup()));
    EXPECT_LE(QOR_SkillDataCenter::instance().getSkillData(kBase)->lastUseTime, 0);
}

TEST_F(FightControlTest, ASelfSkillAimsAtTheHeroAndServerDecidedStrikesStayEmpty) {
    connect();
    h->fightControl->useSkill(kSelf, 0, false, true);
    // Both direction bytes 0, the skill, step 1, the hero's own id.
    EXPECT_EQ(nextAttack(), "00 00 5e 1b 00 00 01 4d 00 00 00 00 00 00 00");
    monster(50, {2.5f, 1.5f});
    tick(50);
    h->fightControl->useSkill(kFromServer, 50, false, true);
    EXPECT_NE(nextAttack(), "none");
}

TEST_F(FightControlTest, AFarTargetIsWalkedToUntilItCanBeRushed) {
    monster(60, {13.5f, 1.5f});  // 12 away; reach 3, rush range 2 to 5
    FightControl& fight = *h->fightControl;
    PlayerData::getInstance().setSelectedId(60);
    fight.useSkill(kBase, 60, false, true);
    auto* walk = dynamic_cast<QOR_FightArriveAction*>(h->_actionVo.get());
    ASSERT_NE(walk, nullptr);
    // Reach 3 plus the longest rush 5, less 0.31, gives 7.69: the walk stops as soon as a rush can
    // cover the rest.
    EXPECT_NEAR(walk->range, 3 + 5 - 0.31f, 1e-4);
    EXPECT_EQ(walk->targetId, 60);
    ASSERT_FALSE(h->walkPath.empty());
    EXPECT_EQ(attacks(), 0);
    // The walk ends 7.69 from the target; the repeated request finds 4.89 to go and rushes.
    for (int i = 0; i < 200 && !h->actionControl.isDoingAction(ActionSlot::STATE_RUSH); ++i) tick();
    ASSERT_TRUE(h->actionControl.isDoingAction(ActionSlot::STATE_RUSH));
    EXPECT_NEAR(13.5f - h->currentPoint().x, 7.69f, 0.1f);
    // The record already holds the end of the rush while the hero itself still stands at its
    // start. The rush stops 2.8 from the target, at 10.7, and half a cell is allowed for the
    // snapping.
    EXPECT_NEAR(h->usData()->px, 13.5f - 2.8f, 0.5f) << "the rush point, snapped to its cell";
    for (int i = 0; i < 100 && attacks() == 0; ++i) tick();
    EXPECT_EQ(attacks(), 1) << "the rush's action attacks";
}

TEST_F(FightControlTest, JumpsChainTwiceInTheAirAndAlwaysFromTheGround) {
    FightControl& fight = *h->fightControl;
    fight.useSkill(kJump, 0, false, true);
    ASSERT_TRUE(h->actionControl.isDoingAction(ActionSlot::STATE_JUMP)) << "in the air";
    EXPECT_EQ(fight.jumpCount(), 1);
    // 0.4 s keeps the jumps clear of the request spacing, so only the limit of two in the air can
    // refuse the third.
    tick(20);
    fight.useSkill(kJump, 0, false, true);
    EXPECT_EQ(fight.jumpCount(), 2);
    tick(20);
    fight.useSkill(kJump, 0, false, true);
    EXPECT_EQ(fight.jumpCount(), 2) << "a third jump waits for the landing";
    EXPECT_EQ(attacks(), 2);
    for (int i = 0; i < 1000 && h->actionControl.isDoingAction(ActionSlot::STATE_JUMP); ++i) tick();
    EXPECT_EQ(fight.jumpCount(), 0) << "the landing clears the count";
    fight.useSkill(kJump, 0, false, true);
    EXPECT_EQ(attacks(), 3);
}

TEST_F(FightControlTest, AreaSearchesStrikeByTheirShapes) {
    h->setPosPoint(10.5f, 1.5f);
    h->direction(0);  // facing +x
    const std::vector<std::int32_t> kinds{AnKind::MONSTER};
    monster(70, {10.0f, 1.5f});  // 0.5 behind
    monster(71, {8.5f, 1.5f});   // 2 behind
    monster(72, {12.5f, 1.5f});  // 2 ahead
    // The searches promise no order, so the ids are sorted before they are compared.
    auto sorted = [](std::vector<std::int64_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(FightControl::getAttacksByFan(h->currentPoint(), 0, 3, 45, 10, false, kinds)),
              (std::vector<std::int64_t>{70, 72}))
        << "right behind is struck, 2 behind is not";
    EXPECT_EQ(sorted(FightControl::getAttacksByRange(h->currentPoint(), 1.5f, 10, false, kinds)),
              (std::vector<std::int64_t>{70}))
        << "distances truncated: 2 is beyond 1.5";
    // All three monsters are within 10, so the single hit comes from the maximum and not from the
    // range.
    EXPECT_EQ(FightControl::getAttacksByRange(h->currentPoint(), 10, 0, false, kinds).size(), 1u)
        << "a maximum of 0 still strikes one";

    // Cleared away so that the line search meets only the two monsters placed next.
    ThingUtil::instance().removeThing(70);
    ThingUtil::instance().removeThing(71);
    ThingUtil::instance().removeThing(72);
    monster(80, {0.5f, 2.5f});   // 10 behind, 1 off the line
    monster(81, {12.0f, 1.5f});  // 1.5 ahead
    EXPECT_EQ(FightControl::getAttacksByLine(*h, 1, 5, 10, false, kinds),
              (std::vector<std::int64_t>{80}));
}

}  // namespace
