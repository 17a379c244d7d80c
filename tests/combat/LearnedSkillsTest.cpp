/*
 * Checks when a learned skill may be used again and which skill lists result from learning and
 * from the tables. Each test starts with the fixture tables loaded and the clocks moved on, then
 * mostly adds skills through learn(), which ends in UpdateSkillData(). From there the state is
 * shared: QOR_SkillDataCenter keeps the entries and the last use time, and the order in
 * HookControl follows each update. Cooldown tests stamp a use first and call elapse() afterwards,
 * because the manual clock moves only when told to.
 */
#include <gtest/gtest.h>

#include "CombatFixture.h"
#include "combat/HookControl.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "engine/core/Delegate.h"

namespace {

class LearnedSkillsTest : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        loadFixtureTables();
        // Moves the clocks well past zero, so a use stamped in a test is positive and cannot be
        // mistaken for the negative initial lastSkillTime.
        elapse(100);
    }
    static QOR_SkillDataCenter& center() { return QOR_SkillDataCenter::instance(); }
    // The two clocks are not interchangeable: lastSkillTime is stamped with game time,
    // updateUseTime() with real time, and they drift apart once the time scale is not 1.
    static float gameNow() { return static_cast<float>(engine::Time::time()); }
    static float realNow() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
};

TEST_F(LearnedSkillsTest, CommonCooldownRunsOnGameTimeAndHoldsCareerSkillsOnly) {
    auto career = learn(1001, 1);
    auto base = learn(1002, 1);
    // Starts the common cooldown by hand. Without an updateUseTime() call, the skill's own 3 s
    // cooldown cannot be what holds it back.
    center().lastSkillTime = gameNow();
    // Real time runs twice as fast as game time: 2 s real is 1 s of game.
    engine::Time::setTimeScale(0.5);
    elapse(2);
    EXPECT_FALSE(career->cdEnd()) << "1 s of game time into a 1.5 s common cooldown";
    EXPECT_TRUE(base->cdEnd()) << "base skills ignore the common cooldown";
    // Brings game time to 2 x 0.5 + 1 x 0.5 = 1.5 s, so reaching the limit exactly already counts
    // as ended.
    elapse(1);
    EXPECT_TRUE(career->cdEnd()) << "1.5 s of game time";
    EXPECT_TRUE(career->canUse());
}

TEST_F(LearnedSkillsTest, OwnCooldownRunsOnRealTime) {
    auto career = learn(1001, 1);
    career->updateUseTime(realNow());
    engine::Time::setTimeScale(0);
    elapse(2.9);
    EXPECT_FALSE(career->cdEnd()) << "2.9 s into 3 s";
    elapse(0.1);
    EXPECT_TRUE(career->cdEnd()) << "game time stood still, real time did not";
    career->updateUseTime(realNow());
    career->resetCooldown();
    EXPECT_TRUE(career->cdEnd()) << "a reset cooldown has ended";
}

TEST_F(LearnedSkillsTest, AngerSkillsAreNeverUsable) {
    auto anger = learn(1003, 1);
    // The cooldown has ended, so the refusal below comes from the kind of skill and not from
    // waiting.
    EXPECT_TRUE(anger->cdEnd());
    EXPECT_FALSE(anger->canUse());
}

TEST_F(LearnedSkillsTest, NoCareerUseYetHoldsNothing) {
    // Undoes the 100 s from SetUp(). At game time 0 a plain difference to -1 would be 1 s, less
    // than the 1.5 s cooldown, and would block the skill.
    engine::Time::reset();
    auto career = learn(1001, 1);
    ASSERT_LT(center().lastSkillTime, 0);
    EXPECT_TRUE(career->cdEnd()) << "game time 0 is not 1 s after the initial -1";
}

TEST_F(LearnedSkillsTest, UpdatesKeepOrderMergeAndTellTheAutomaticBattle) {
    auto first = learn(1006, 1);
    first->pos = 4;
    first->Hook(false);
    learn(1001, 1);
    learn(1002, 1);
    EXPECT_EQ(center().getMySkill(), (std::vector<std::int32_t>{1006, 1001, 1002}));
    EXPECT_EQ(center().getCareerSkill(), (std::vector<std::int32_t>{1006, 1001}));

    auto update = std::make_shared<QOR_SkillListVO>();
    update->skillID(1006);
    update->skillLvl(3);
    update->use_times = 7;
    // Differs from the learned entry on purpose: level and use count are taken over from an
    // update, while pos and the Hook flag keep their old values.
    update->Hook(true);
    center().UpdateSkillData(1006, update);
    QOR_SkillListVO* kept = center().getSkillData(1006);
    ASSERT_EQ(kept, first.get()) << "the learned entry stays";
    EXPECT_EQ(kept->skillLvl(), 3);
    EXPECT_EQ(kept->use_times, 7);
    EXPECT_EQ(kept->pos, 4);
    EXPECT_FALSE(kept->Hook());
    EXPECT_EQ(center().getMySkill().front(), 1006) << "an update does not move the skill";

    center().Reset();
    EXPECT_FALSE(center().isSkilllearn(1006));
    EXPECT_TRUE(center().getMySkill().empty());
    EXPECT_TRUE(center().getCareerSkill().empty());
}

// 1001 cools down for 3 s at level 1 and 2 s at level 2; 1006 has no cooldown row (0).
TEST_F(LearnedSkillsTest, TheAutomaticBattleOrdersCareerSkillsByCooldownOnEveryChange) {
    std::vector<std::int32_t>& order = HookControl::Instance().skillCdOrder;
    learn(1001, 1);
    EXPECT_EQ(order, (std::vector<std::int32_t>{1001}));
    learn(1002, 1);
    EXPECT_EQ(order, (std::vector<std::int32_t>{1001})) << "base skills are not in the order";
    learn(1006, 1);
    EXPECT_EQ(order, (std::vector<std::int32_t>{1006, 1001}));
    // Emptied because level 2 leaves the order unchanged (0 s before 2 s); a stale list would
    // otherwise pass the check.
    order.clear();
    learn(1001, 2);
    EXPECT_EQ(order, (std::vector<std::int32_t>{1006, 1001})) << "an update rebuilds it too";
}

TEST_F(LearnedSkillsTest, SkillListsByGenderAndType) {
    EXPECT_EQ(QOR_SkillConst::getCareerSkills(1), (std::vector<std::int32_t>{1001, 1005}));
    EXPECT_EQ(QOR_SkillConst::getAngerSkills(2), (std::vector<std::int32_t>{1003}));
    EXPECT_EQ(QOR_SkillConst::getPassiveSkills(2), (std::vector<std::int32_t>{1004}));
    // Gender 2 came first to the shared cache, so gender 0 gets its list.
    EXPECT_EQ(QOR_SkillConst::getCareerSkills(2), (std::vector<std::int32_t>{1001, 1006}));
    EXPECT_EQ(QOR_SkillConst::getCareerSkills(0), (std::vector<std::int32_t>{1001, 1006}));
    EXPECT_TRUE(QOR_SkillConst::getAngerSkills(1).empty());
    std::vector<std::int32_t> ids{3, 1, 2};
    EXPECT_EQ(QOR_SkillConst::sort(ids), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(LearnedSkillsTest, StateSkillsAreTheLearnedOnesOrEachListsFirst) {
    EXPECT_EQ(QOR_SkillConst::getStateSkills(1), (std::vector<std::int32_t>{2001, 2003}));
    // Learned in descending order, so the ascending result shows that the order of learning does
    // not matter.
    learn(2004, 1);
    learn(2003, 1);
    learn(2002, 1);
    EXPECT_EQ(QOR_SkillConst::getStateSkills(2), (std::vector<std::int32_t>{2002, 2003, 2004}));
}

TEST_F(LearnedSkillsTest, StateSkillListsWithTextItemsReadAsEmpty) {
    QOR_ConfigManager::getInstance().putTable(
        "common_cfg", engine::Json::parse(R"({"rama_skills1": {"arr": [2001, "x"]},
                                             "rama_skills2": {"arr": ["2003"]}})"));
    CommonConfig::reset();
    LogCapture log;
    // "x" is no number and costs the first list all its items, 2001 included, with one log line;
    // the text "2003" still reads as a number.
    EXPECT_EQ(QOR_SkillConst::getStateSkills(1), (std::vector<std::int32_t>{2003}));
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
