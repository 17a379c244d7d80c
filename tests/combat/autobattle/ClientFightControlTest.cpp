/*
 * Lets a robot fight through its ClientFightControl and reads the outcome from the attacking
 * record of its data. useSkill() and _useSkill() take a skill id and a target id, 0 meaning that
 * no target is given. The hero comes first in each set-up, then the robot and its monster.
 */
#include <gtest/gtest.h>

#include <memory>

#include "combat/autobattle/ClientFightControl.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "entities/hero/RobotFixture.h"

namespace {

constexpr std::int32_t kBasic = 400011001;

class ClientFightControlTest : public RobotTest {
  protected:
    void SetUp() override {
        RobotTest::SetUp();
        hero();
        tick(50);
    }
    static bool attacked(const ClientPlayer& r, std::int64_t target) {
        // The record is null while no attack runs, so both its presence and its target are
        // checked.
        const auto& attacking = r.anData()->attacking;
        return attacking && attacking->target == target;
    }
};

// Without a given target the nearest monster within 10 units is taken: attacked in reach, else
// approached; beyond 10 units nothing happens.
TEST_F(ClientFightControlTest, WithoutATargetTheNearestMonsterWithinTenUnitsIsTaken) {
    struct Case {
        float distance;
        bool taken;
        bool attacks;
    };
    for (const Case c :
         {Case{0.5f, true, true}, Case{9.5f, true, false}, Case{10.5f, false, false}}) {
        SCOPED_TRACE(c.distance);
        // Removes the robot and monster of the previous case, which could otherwise be nearest;
        // the hero goes with them and is made again.
        ThingUtil::reset();
        hero();
        ClientPlayer& r = robot(0.5f, 0.5f);
        monster(60, "500000007", 0.5f + c.distance, 0.5f);
        r.fightControl->useSkill(kBasic, 0, true, true);
        EXPECT_EQ(r.fightControl->curSkill == kBasic, c.taken);
        EXPECT_EQ(attacked(r, 60), c.attacks);
    }
}

// Only the robot's own table counts, and the spacing of 0.3 s holds between attacks.
TEST_F(ClientFightControlTest, OnlyTheRobotsOwnSkillsAreUsedAndRequestsAreSpaced) {
    // This skill is learned by the player's data centre, not by the robot, so the robot must
    // refuse it.
    auto learned = std::make_shared<QOR_SkillListVO>();
    learned->skillID(400021001);
    QOR_SkillDataCenter::instance().UpdateSkillData(400021001, learned);
    ClientPlayer& r = robot(1.5f, 1.5f);
    monster(60, "500000007", 2.0f, 1.5f);
    r.fightControl->useSkill(400021001, 60, true, true);
    EXPECT_FALSE(attacked(r, 60));
    // No entity has id 99. A given target that is not found does not fall back to the monster 0.5
    // units away.
    r.fightControl->useSkill(kBasic, 99, true, true);
    EXPECT_FALSE(attacked(r, 60));

    r.fightControl->useSkill(kBasic, 60, true, true);
    ASSERT_TRUE(attacked(r, 60));
    EXPECT_EQ(r.fightControl->attackStep(), 2);
    // 0.6 s is past the spacing. Clearing the record then makes sure that the next check sees a
    // new attack and not this one.
    tick(static_cast<int>(0.6 / kStep));
    r.anData()->attacking = nullptr;
    r.fightControl->endAction();
    r.fightControl->_useSkill(kBasic, 60, true, true);
    EXPECT_TRUE(attacked(r, 60));
    EXPECT_EQ(r.fightControl->attackStep(), 3);
    r.anData()->attacking = nullptr;
    // Five steps are less than 0.3 s, so this request is dropped.
    tick(5);
    r.fightControl->_useSkill(kBasic, 60, true, true);
    EXPECT_FALSE(attacked(r, 60));
    // The robot's attacks leave the use time of the player's skill untouched.
    EXPECT_TRUE(QOR_SkillDataCenter::instance().getSkillData(400021001)->lastUseTime <= 0);
}

}  // namespace
