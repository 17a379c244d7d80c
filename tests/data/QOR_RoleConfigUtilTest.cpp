/*
 * Feeds small JSON tables to the role lookups and compares what comes back, for complete rows and
 * for rows that are missing or hold the wrong kind of value. Tests that need tables write them
 * with loadTables, which packs them and hands the pack to the table store; the static getters then
 * read from that store. Because the store and the lookups keep static state, the fixture resets
 * them before and after each test.
 */
#include "data/QOR_RoleConfigUtil.h"

#include <gtest/gtest.h>

#include "data/QOR_RoleDefine.h"
#include "data/TableFixture.h"

namespace {

using QOR_RoleConfigUtilTest = TableFixture;
using Util = QOR_RoleConfigUtil;

// The three checks do not stop the test, so one call can report several differing axes, with the
// label telling which lookup was asked.
void expectVector(engine::Vector3 actual, engine::Vector3 expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

TEST_F(QOR_RoleConfigUtilTest, RedDotDataIsKeptAsSetAndTheHintChangesNothing) {
    Util::maxLvDic[3] = 90;
    Util::redDotDic[3] = {1, 2};
    Util::IsRedDot = true;
    // The hint call sits between the writes and the reads, so a change it made to either
    // dictionary or to the flag would show below.
    Util::RoleRedDot(3, false);
    EXPECT_EQ(Util::maxLvDic.at(3), 90);
    EXPECT_EQ(Util::redDotDic.at(3), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(Util::IsRedDot);
    // Reset is called here, not left to the fixture, so that its effect on the three statics can
    // be checked.
    Util::reset();
    EXPECT_TRUE(Util::maxLvDic.empty() && Util::redDotDic.empty());
    EXPECT_FALSE(Util::IsRedDot);
}

TEST_F(QOR_RoleConfigUtilTest, LevelTableLookups) {
    // Row 5 fills the columns; row 6 lacks model_female and has texts where item and effects need
    // lists.
    loadTables({{"role_upgrade_zq", R"({
        "5": {"model": "m", "model_female": "f", "model_name": "mn", "amount": 3,
              "item": [7, 8], "effects": [1], "base_equ": {"2": 40},
              "mountPoint": {"1": "hand"}, "mount_pos": [0, 1.2, 0], "pos": "0,1,2",
              "sca": [2, 2]},
        "6": {"model": "m6", "item": "x", "effects": "y"}})"}});
    EXPECT_EQ(Util::getModel(1, 5, 2), "f");
    EXPECT_EQ(Util::getModel(1, 5, 1), "m");
    // Without a female model the lookup falls back to the plain one, so row 6 gives "m6" for 2.
    EXPECT_EQ(Util::getModel(1, 6, 2), "m6");
    EXPECT_EQ(Util::getModelName(1, 5, 2), "mn");
    EXPECT_EQ(Util::getUpgradeItemNum(1, 5), 3);
    EXPECT_EQ(Util::getBaseEqu(1, 5, 2), 40);
    EXPECT_EQ(Util::getMountPoint(1, 5, 1), "hand");
    EXPECT_EQ(Util::getUpgradeItems(1, 5), (std::vector<std::int32_t>{7, 8}));
    EXPECT_TRUE(Util::getUpgradeItems(1, 6).empty());
    ASSERT_TRUE(Util::getEffects(1, 5));
    EXPECT_EQ(Util::getEffects(1, 6), nullptr);
    expectVector(Util::getMountPos(1, 5), {0, 1.2f, 0}, "list");
    // A list column does not parse text: "0,1,2" yields the default. Positions default to zeros
    // and scales to ones, so a bad scale does not shrink a model to nothing.
    expectVector(Util::getModelPos(1, 5), {0, 0, 0}, "a text where a list belongs");
    // Two numbers are not padded to three axes; the whole vector falls back to ones.
    expectVector(Util::getModelSca(1, 5), {1, 1, 1}, "short list");
    expectVector(Util::getMountSca(1, 9), {1, 1, 1}, "missing row");
    EXPECT_EQ(Util::getModel(0, 5, 1), std::nullopt) << "system 0 names no table";
    EXPECT_EQ(Util::getModel(11, 5, 1), std::nullopt) << "system 11 names no table";
}

TEST_F(QOR_RoleConfigUtilTest, AppearanceTextVectors) {
    // Unlike the level tables, mount_sca here is text with commas. Rows 2 and 3 have two and four
    // pieces, row 4 has no numbers, and id 5 has no row.
    loadTables({{"role_lingbao_cfg", R"({"1": {"mount_sca": "1.5,1.5,1.5", "follow_range": 2,
                                                "follow_height": 0.5},
                                         "2": {"mount_sca": "2,2"}, "3": {"mount_sca": "1,2,3,4"},
                                         "4": {"mount_sca": "a,b,c"}})"},
                {"swordsmen_cfg", R"({"9": {"model_id": 1234}})"},
                {"role_weapon_cfg", R"({"5": {"model_name_2": "blade_f"}})"}});
    expectVector(Util::getLingBaoModelSca(1), {1.5f, 1.5f, 1.5f}, "three pieces");
    for (int id : {2, 3, 4, 5}) expectVector(Util::getLingBaoModelSca(id), {1, 1, 1}, "default");
    const auto follow = Util::getLingBaoModelFollow(1);
    EXPECT_FLOAT_EQ(follow[0], 2.0f);
    EXPECT_FLOAT_EQ(follow[1], 0.5f);
    EXPECT_EQ(Util::getHeroModelName(9), "1234");
    EXPECT_EQ(Util::geWeaponModelName(5, 2), "blade_f");
    // There is no fallback between the numbered name columns: row 5 has just model_name_2, so 1
    // finds nothing.
    EXPECT_EQ(Util::geWeaponModelName(5, 1), std::nullopt);
}

TEST_F(QOR_RoleConfigUtilTest, ModelNameExLooksAtWingsThenWeaponsThenMounts) {
    // Key 2 stands in both the wing and the weapon table, so the result shows whether the search
    // stops at the first row found.
    loadTables(
        {{"role_wing_cfg", R"({"1": {"id": 1, "jid": "wing1"}, "2": {"id": 99, "jid": "x"}})"},
         {"role_weapon_cfg", R"({"2": {"id": 2, "jid": "weapon2"}, "3": {"id": 3, "jid": 7}})"},
         {"role_mounts_cfg", R"({"4": {"id": 4, "jid": "mount4"}})"}});
    EXPECT_EQ(Util::getModelNameEx(1), "wing1");
    EXPECT_EQ(Util::getModelNameEx(2), "") << "the wing row's id differs; no further look";
    // An empty optional means a matching row whose jid is not text; an empty text means that no
    // row matched.
    EXPECT_EQ(Util::getModelNameEx(3), std::nullopt) << "jid not a text";
    EXPECT_EQ(Util::getModelNameEx(4), "mount4");
    EXPECT_EQ(Util::getModelNameEx(5), "");
}

TEST_F(QOR_RoleConfigUtilTest, SkillListsByLearningLevel) {
    // The keys are out of order, and row 4 has no add_skill, so it must be left out.
    loadTables({{"role_upgrade_lc", R"({"10": {"add_skill": 9}, "3": {"add_skill": 7}, "4": {}})"},
                {"role_upgrade_zq", R"({"10": {"add_skill": 5}, "2": {"add_skill": 6}})"}});
    const auto beast = Util::getSkillList(5);
    // The two skills from rows 3 and 10 follow a level 1 entry that is not in the table.
    ASSERT_EQ(beast.size(), 3u);
    const std::pair<int, int> expected[] = {{1, 400070001}, {3, 7}, {10, 9}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(beast[i].at("learLv"), expected[i].first) << i;
        EXPECT_EQ(beast[i].at("skillId"), expected[i].second) << i;
    }
    const auto mount = Util::getSkillList(1);
    ASSERT_EQ(mount.size(), 2u);
    // Levels sort as numbers: as text, "10" would come before "2".
    EXPECT_EQ(mount[0].at("learLv"), 2);
    EXPECT_TRUE(Util::getSkillList(3).empty());
}

TEST_F(QOR_RoleConfigUtilTest, AttributeDeltasAndRows) {
    loadTables(
        {{"role_upgrade_zq", R"({"3": {"attack": 100, "health": 10}, "4": {"attack": 150}})"},
         {"role_up_zq", R"({"7": {"health": 3, "crit": 2, "growth": 11}})"},
         {"player_level", R"({"5": {"exp": 12345678901}})"}});
    const auto deltas = Util::compareParam(1, 3, 4);
    // The rows name two attributes but twelve deltas come back, since a missing value counts as
    // zero: attack is 150 - 100 = 50, health 0 - 10 = -10.
    ASSERT_EQ(deltas.size(), 12u);
    EXPECT_EQ(deltas[0].name, "attack");
    EXPECT_EQ(deltas[0].value, 50);
    EXPECT_EQ(deltas[0].force(), 250);
    EXPECT_EQ(deltas[2].value, -10);
    EXPECT_EQ(deltas[2].lanIndex(), 104903);

    const auto params = Util::getPerParamList("7");
    // Here absent attributes are left out, and growth is read separately by getPerGrow.
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].name, "health");
    EXPECT_EQ(params[0].force(), 1) << "rate 0.5 times 3, truncated";
    // The index is 5 although crit is second in this list, so it is not the position in the list.
    EXPECT_EQ(params[1].index, 5);
    EXPECT_EQ(Util::getPerGrow("7"), 11);
    // This value does not fit in 32 bits, so the column must stay 64 bits wide from the parser to
    // the caller.
    EXPECT_EQ(Util::getUpgradeExp(5), 12345678901);
    EXPECT_EQ(Util::getUpgradeExp(6), 0);
}

}  // namespace
