/*
 * Checks how skill records turn the fixture's configuration tables into typed values: unit
 * conversion, defaults for absent or malformed cells, lists read by combo step, details read by
 * level, and description text. Every test starts with the tables loaded by SetUp() and fetches its
 * records by id through skill(). Steps and levels both count from 1, and each getter has its own
 * answer for a position outside its list, which is what many of the checks pin down. Level details
 * come either from the skill row itself or from a separate table, told apart by detailType() 0 and
 * 1.
 */
#include "combat/battle/QOR_BaseSkillVO.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CombatFixture.h"

namespace {

// The base SetUp() has to run before the tables are loaded. The log member is constructed together
// with the fixture object, so it already exists when SetUp() starts reading tables.
class BaseSkillTest : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        loadFixtureTables();
    }
    // Dereferences the lookup result unchecked, so it relies on getBaseSkill() giving a record
    // even for an id without a row, as the test with id 999 does.
    static QOR_BaseSkillVO& skill(std::int32_t id) { return *QOR_BaseSkillVO::getBaseSkill(id); }
    // Matches a fragment within any captured line, so the tests fix the row and column that a
    // message names but not its whole wording.
    bool logged(const std::string& part) const {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const std::string& line) { return line.find(part) != line.npos; });
    }
    LogCapture log;
};

TEST_F(BaseSkillTest, RowValuesInTheirUnits) {
    QOR_BaseSkillVO& slash = skill(1001);
    EXPECT_FLOAT_EQ(slash.attackDis(), 3.5f) << "map pixels to world units";
    // The fallback yields the converted distance, 3.5, and not the raw pixel number, while a
    // radius given in the row, such as 2.0 for 1002, is used as it stands.
    EXPECT_FLOAT_EQ(slash.radius(), 3.5f) << "radius 0 falls back to the distance";
    EXPECT_FLOAT_EQ(skill(1002).radius(), 2.0f) << "radius is not scaled";
    EXPECT_EQ(slash.aoeType(), 3);
    EXPECT_EQ(slash.can_move(), 1);
    EXPECT_EQ(slash.skill_type(), 1);
    EXPECT_FALSE(slash.isBaseSkill());
    EXPECT_TRUE(skill(1002).isBaseSkill());
    EXPECT_EQ(slash.object_from_server(), 1);
    EXPECT_EQ(slash.object_num(), 4);
    EXPECT_EQ(slash.pos(), 2);
    EXPECT_EQ(slash.name(), "Crescent Slash");
    EXPECT_EQ(slash.fly_word(), "fw_slash");
    EXPECT_EQ(slash.skill_icon(), "icon_1001");
    EXPECT_EQ(slash.word_atlas(), "words");
    EXPECT_EQ(slash.word_name(), "slash");
    EXPECT_EQ(slash.getIntValue("job"), 0);
    // Compares addresses, not contents: a reference taken earlier must still denote the same
    // record after another lookup.
    EXPECT_EQ(&skill(1001), &slash) << "records are cached by id";
}

TEST_F(BaseSkillTest, MissingRowsAndBadCellsReadAsNothing) {
    // An id without a row still gets a record that carries the id. Numbers then read as 0, texts
    // as nullopt and lists as null, so callers must be ready for all three forms.
    QOR_BaseSkillVO& none = skill(999);
    EXPECT_EQ(none.kid(), 999);
    EXPECT_EQ(none.skill_type(), 0);
    EXPECT_FLOAT_EQ(none.attackDis(), 0);
    EXPECT_EQ(none.name(), std::nullopt);
    EXPECT_EQ(none.max_step(), 0);
    EXPECT_EQ(none.getActionEffect(1), std::nullopt);
    EXPECT_EQ(none.getSoundList(1), nullptr);
    EXPECT_EQ(none.getLevelDetail(1), nullptr);
    EXPECT_EQ(none.maxLv(), 0);
    // The colour tags are put around the text even when there is no text to show.
    EXPECT_EQ(none.getDes(1), "[724A3D][-]");

    // Here the row exists but two of its cells cannot be read as numbers. They count as 0, and the
    // log names the table, the row id and the column.
    QOR_BaseSkillVO& bad = skill(1008);
    EXPECT_FLOAT_EQ(bad.attackDis(), 0);
    EXPECT_EQ(bad.skill_type(), 0);
    EXPECT_TRUE(logged("skill_cfg 1008, distance"));
    EXPECT_TRUE(logged("skill_cfg 1008, skill_type"));
}

TEST_F(BaseSkillTest, ComboListsByStep) {
    QOR_BaseSkillVO& slash = skill(1001);
    // The step count is independent of the length of the other lists: there are three steps, yet
    // the action times end after the second.
    EXPECT_EQ(slash.max_step(), 3);
    EXPECT_EQ(slash.getAction(1), 2);
    EXPECT_EQ(slash.getAction(3), 4);
    EXPECT_EQ(slash.getAction(4), 0) << "past the end";
    EXPECT_EQ(slash.getAction(0), 0);
    EXPECT_FLOAT_EQ(slash.getActionTime(2), 0.6f);
    // Past its end the time list answers 1 and not 0, unlike the actions and the shake values.
    EXPECT_FLOAT_EQ(slash.getActionTime(3), 1.0f) << "past the end";
    // The empty item keeps its place in the list. If it were skipped, 0.2 would move from step 2
    // to step 1.
    EXPECT_FLOAT_EQ(slash.getShakeTime(1), 0.0f) << "an empty item is 0";
    EXPECT_FLOAT_EQ(slash.getShakeTime(2), 0.2f);
    EXPECT_FLOAT_EQ(slash.getShakeDelay(2), 0.0f);
    EXPECT_FLOAT_EQ(slash.getShakeDelay(3), 0.3f);
    EXPECT_FLOAT_EQ(slash.getShakeGapPos(1), 0.05f);
    EXPECT_FLOAT_EQ(slash.getShakeGapPos(2), 0.0f);
    EXPECT_EQ(slash.minRushRange(), 3);
    EXPECT_EQ(slash.maxRushRange(), 8);

    QOR_BaseSkillVO& base = skill(1002);
    EXPECT_EQ(base.max_step(), 1) << "a number is a list of one";
    EXPECT_EQ(base.getAction(1), 2);
    // The range needs both ends, so one lone number gives 0 for the minimum as well as the
    // maximum.
    EXPECT_EQ(base.minRushRange(), 0) << "a single rush value is dropped";
    EXPECT_EQ(base.maxRushRange(), 0);
    // Lists holding items that are not numbers read as empty.
    EXPECT_FLOAT_EQ(base.getActionTime(2), 1.0f);
    // One bad item discards the whole list, so each getter falls back to its own past-the-end
    // value: 1 for the time, 0 for the shake.
    EXPECT_FLOAT_EQ(base.getShakeTime(1), 0.0f);
    EXPECT_TRUE(logged("skill_cfg 1002.action_time"));
}

TEST_F(BaseSkillTest, ActionEffectsAndSounds) {
    QOR_BaseSkillVO& slash = skill(1001);
    // The first item is divided by 100 as an integer, so 15 stands for a raw value from 1500 to
    // 1599 and anything below 100 becomes 0.
    EXPECT_EQ(slash.jumpAcc(), 15);
    EXPECT_EQ(slash.jumpSpeed(), 20);
    EXPECT_EQ(slash.getActionEffect(2), "2090");
    // An empty string means that the row exists but its list is too short. Without a row the same
    // getter gives nullopt, as id 999 shows.
    EXPECT_EQ(slash.getActionEffect(3), "") << "past the end";
    EXPECT_EQ(skill(1002).jumpAcc(), 0) << "12 / 100 truncates";
    EXPECT_EQ(skill(1002).jumpSpeed(), 0) << "no second item";

    const std::vector<std::string>* second = slash.getSoundList(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, std::vector<std::string>{"s_b"});
    const std::vector<std::string>* past = slash.getSoundList(3);
    // A step past the end gives an empty list, while null is kept for a row that has no sounds at
    // all. The assertion stops the test before the pointer is used.
    ASSERT_NE(past, nullptr);
    EXPECT_TRUE(past->empty());
    EXPECT_EQ(skill(1002).getSoundList(1), nullptr) << "no sounds key";
}

TEST_F(BaseSkillTest, EffectsOfEachStepByPath) {
    QOR_BaseSkillVO& slash = skill(1001);
    EXPECT_EQ(slash.getEveryEffect(1), "fx_every_1");
    EXPECT_EQ(slash.getEveryEffect(2), "fx_every_2");
    EXPECT_EQ(slash.getEveryEffect(3), std::nullopt);
    EXPECT_EQ(slash.getEveryHurtEffect(1), "fx_hurt_1");
    EXPECT_EQ(slash.getInjuryEffect(1), "fx_injury_1");
    EXPECT_EQ(slash.getTargetEffect(2), "77") << "numbers read as their text";
    EXPECT_EQ(skill(1002).getTargetEffect(1), std::nullopt);
}

TEST_F(BaseSkillTest, CooldownAtTheLearnedLevel) {
    EXPECT_EQ(skill(1001).cool(), 0) << "not learned";
    // The cooldown follows the learned skill's current level on each call. Changing the level on
    // the learned object is enough to move the result from 3000 to 2000, so it must not be cached
    // in the shared record.
    auto learned = learn(1001, 1);
    EXPECT_EQ(skill(1001).cool(), 3000);
    learned->skillLvl(2);
    EXPECT_EQ(skill(1001).cool(), 2000);
    // The skill has details for two levels only, so level 3 finds no row and the cooldown falls to
    // 0.
    learned->skillLvl(3);
    EXPECT_EQ(skill(1001).cool(), 0) << "no level row";
}

TEST_F(BaseSkillTest, LevelDetailsOfTheRowList) {
    QOR_BaseSkillVO& slash = skill(1001);
    EXPECT_EQ(slash.detailType(), 0);
    EXPECT_EQ(slash.maxLv(), 2);
    EXPECT_EQ(slash.getAddFight(1), 10);
    EXPECT_EQ(slash.getAddFight(2), 20);
    EXPECT_EQ(slash.getAddFight(3), 0);
    ASSERT_NE(slash.getUpgadeItem(1), nullptr);
    EXPECT_EQ(slash.getUpgadeItem(1)->size(), 2u);
    EXPECT_EQ(slash.getUpgadeItem(2), nullptr) << "not a list";
    EXPECT_EQ(slash.getTimes(1), 5);
    EXPECT_EQ(slash.getTimes(2), 9);
    // With details in the row, a level past the end repeats the last value. The separate table in
    // the next test answers 0 instead.
    EXPECT_EQ(slash.getTimes(7), 9) << "beyond the list: its last value";
    // The extra detail is not counted as a level, so a maximum of 2 here means a list of three.
    EXPECT_EQ(skill(1004).maxLv(), 2) << "passive skills list one detail more";
}

TEST_F(BaseSkillTest, LevelDetailsOfTheirOwnTable) {
    QOR_BaseSkillVO& heal = skill(400200001);
    EXPECT_EQ(heal.detailType(), 1);
    // at() throws for an absent key, so this line also requires the parsed row to be stored under
    // the skill id.
    EXPECT_EQ(QOR_BaseSkillVO::configDic.at(400200001).dt, 1);
    EXPECT_EQ(heal.maxLv(), 2);
    EXPECT_EQ(heal.getAddFight(1), 15);
    EXPECT_EQ(heal.getTimes(2), 6);
    EXPECT_EQ(heal.getTimes(3), 0);
    ASSERT_NE(heal.getUpgadeItem(1), nullptr);
    // Level 0 is outside the range, since levels count from 1.
    EXPECT_EQ(heal.getLevelDetail(0), nullptr);
}

TEST_F(BaseSkillTest, DescriptionsFillTheirPlaceholders) {
    struct Case {
        std::int32_t id;
        std::int32_t lv;
        std::string des;
    };
    // The first skill uses {1} twice, and both places must be filled. Its level 3 lies past the
    // last detail, so the placeholders stay in the text unchanged. Rows without placeholders or
    // without text keep just the colour tags around what they have.
    const Case cases[] = {
        {1001, 1, "[724A3D]Deals 100 damage, 100 again, then 5%[-]"},
        {1001, 2, "[724A3D]Deals 200 damage, 200 again, then 8%[-]"},
        {1001, 3, "[724A3D]Deals {1} damage, {1} again, then {2}[-]"},
        {400200001, 2, "[724A3D]Heals 80 over 6 s[-]"},
        {1004, 1, "[724A3D]passive[-]"},
        {1007, 1, "[724A3D][-]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skill(c.id).getDes(c.lv), c.des) << c.id << " level " << c.lv;
        EXPECT_EQ(skill(c.id).getDes(c.lv), c.des) << c.id << " level " << c.lv << ", cached";
    }
}

}  // namespace
