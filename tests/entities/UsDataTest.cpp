/*
 * Checks the values a UsData record works out when asked: ride class, model name, name colour,
 * title text and name position. Tests fill fields of a record and compare what its getters return.
 * The answers also depend on state outside the record: config tables, script answers given through
 * answerConf, the GlobalVar battle flags, the hero and the text tables. That state has to be in
 * place before the getter is called. Loops over cases build a fresh record per case, so no field
 * carries over to the next one.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/UsData.h"

namespace {

class UsDataTest : public RecordFixture {
  protected:
    // The base fixture is set up first and the tables are loaded after it. Dungeons 600 and 601
    // have the dup_type values that the name colour cases treat as battle modes, while 602 is the
    // one with no special colours.
    void SetUp() override {
        RecordFixture::SetUp();
        loadTables({{"common_cfg", R"({"role_volume": {"value": 50}})"},
                    {"dup_cfg", R"({"600": {"dup_type": 15}, "601": {"dup_type": 35},
                                    "602": {"dup_type": 10}})"}});
    }

    // Fills the caller's record in place and returns the same reference, so callers may ignore the
    // result.
    static UsData& player(UsData& data, std::int64_t id, std::int32_t camp, const char* name) {
        data.roleId = id;
        data.camp_id(camp);
        data.nickname(name);
        return data;
    }
};

TEST_F(UsDataTest, StartsAsAPlayerOfTheRolesCategory) {
    UsData data;
    EXPECT_EQ(data.kind, AnKind::PLAYER);
    EXPECT_EQ(data.category(), "roles");
    EXPECT_EQ(data.career, 1);
    EXPECT_FALSE(data.factionVo.hasFaction());
    EXPECT_EQ(data.factionVo.factionTitleName(), "");
}

TEST_F(UsDataTest, RideIdClasses) {
    struct Case {
        std::int32_t ride;
        bool mount, seat, sword;
    };
    // The cases sit on the edges of the ranges: 101 to 3999 is a mount, 4000 to 9999 a seat, and
    // 10000 already a flying sword. Ids 0, 1, 100 and -5 belong to none of the three; 1 stands for
    // swimming in the model name tests below.
    for (const Case& c : {Case{0, false, false, false}, Case{1, false, false, false},
                          Case{100, false, false, false}, Case{-5, false, false, false},
                          Case{101, true, false, false}, Case{3999, true, false, false},
                          Case{4000, false, true, false}, Case{9999, false, true, false},
                          Case{10000, false, false, true}}) {
        UsData data;
        data.mountsData = c.ride;
        EXPECT_EQ(data.hasMount(), c.mount) << c.ride;
        EXPECT_EQ(data.hasSeat(), c.seat) << c.ride;
        EXPECT_EQ(data.hasFlyingSword(), c.sword) << c.ride;
    }
}

TEST_F(UsDataTest, WeaponIdKeepsAHangerRecordOfTheWeaponSystem) {
    UsData data;
    // The id is kept as the level of a record with resType 2. Setting -1 keeps a record, but 0
    // drops it, so readers of weaponData() must allow for null, while shenbing_id() then reads 0.
    data.shenbing_id(5);
    ASSERT_NE(data.weaponData(), nullptr);
    EXPECT_EQ(data.weaponData()->lvl, 5);
    EXPECT_EQ(data.weaponData()->resType, 2);
    data.shenbing_id(-1);
    EXPECT_EQ(data.weaponData()->lvl, -1);
    data.shenbing_id(0);
    EXPECT_EQ(data.weaponData(), nullptr);
    EXPECT_EQ(data.shenbing_id(), 0);
}

TEST_F(UsDataTest, WingAndWornModelIds) {
    UsData data;
    EXPECT_FALSE(data.hasWing());
    EXPECT_EQ(data.wingId(), 0);
    // A wing record with id 0 still counts as no wing, so a set pointer alone does not prove that
    // there is one.
    data.wingData = std::make_shared<QOR_WingData>(0, S2CUpdateDescCmd::Wing);
    EXPECT_FALSE(data.hasWing());
    data.wingData = std::make_shared<QOR_WingData>(7, S2CUpdateDescCmd::Wing);
    EXPECT_TRUE(data.hasWing());
    EXPECT_EQ(data.wingId(), 7);
    EXPECT_FALSE(data.hasMorvath());
    data.morvathData = std::make_shared<MorvathData>(3);
    EXPECT_TRUE(data.hasMorvath());
    EXPECT_EQ(data.morvathId(), 3);
}

TEST_F(UsDataTest, ModelNameFromSwimmingClothesOrTheDefaultBody) {
    // The key ends in the gender, and the answer is the script's list of results: quotes mark
    // text, a comma separates two results and a bare 33 is a number.
    answerConf("clothes_menu_cfg|oldclothes|31|model_name|2", "'dress31'");
    answerConf("clothes_menu_cfg|oldclothes|32|model_name|1", "'a', 'b'");
    answerConf("clothes_menu_cfg|oldclothes|33|model_name|1", "33");
    struct Case {
        const char* name;
        std::int32_t ride;
        std::int32_t clothes;
        std::int32_t gender;
        const char* model;
    };
    // Ride 1 wins with roleswim plus the gender. Next comes the clothes' answer, if it is exactly
    // one text, and otherwise role plus the gender. Clothes 31 with gender 2 give dress31, but
    // clothes 32 answer with two texts and fall back to role1.
    for (const Case& c :
         {Case{"swimming beats clothes", 1, 31, 2, "roleswim2"},
          Case{"default body", 0, 0, 1, "role1"}, Case{"clothes", 200, 31, 2, "dress31"},
          Case{"clothes without answer", 0, 30, 2, "role2"}, Case{"two answers", 0, 32, 1, "role1"},
          Case{"answer that is no text", 0, 33, 1, "role1"}}) {
        UsData data;
        data.mountsData = c.ride;
        data.clotheId = c.clothes;
        data.gender = c.gender;
        EXPECT_EQ(data.srcCid(), c.model) << c.name;
        EXPECT_EQ(data.modelSrc(), c.model) << c.name;
    }
}

// The two names are stored apart: setting srcCid leaves modelSrc computing its own. A computed
// name is not kept, so it turns from role1 to roleswim1 as soon as the ride becomes 1.
TEST_F(UsDataTest, StoredModelNamesWinAndTheComputedOneFollowsTheRide) {
    UsData data;
    data.gender = 1;
    EXPECT_EQ(data.srcCid(), "role1");
    data.mountsData = 1;
    EXPECT_EQ(data.srcCid(), "roleswim1");
    data.srcCid("fixed");
    EXPECT_EQ(data.srcCid(), "fixed");
    EXPECT_EQ(data.modelSrc(), "roleswim1");
    data.modelSrc("fixed model");
    EXPECT_EQ(data.modelSrc(), "fixed model");
}

TEST_F(UsDataTest, WithoutAScriptMachineClothesFallBack) {
    ActorScript::setCall({});
    UsData data;
    data.clotheId = 31;
    data.gender = 2;
    EXPECT_EQ(data.srcCid(), "role2");
}

TEST_F(UsDataTest, DeadSoundVolumeAndCampNames) {
    UsData data;
    // The gender has not been set yet, and that gives the male sound.
    EXPECT_EQ(data.deadSound(), "player_dead_male");
    data.gender = 2;
    EXPECT_EQ(data.deadSound(), "player_dead_female");
    EXPECT_FLOAT_EQ(data.volume(), 15.0f);

    // Camp names pass through the UI text table: camp 2 has an entry here, while 1 and 3 keep
    // their source text. The two trailing spaces belong to the result even for the unknown camps 0
    // and 4.
    TextMgr::m_uiDic["魔"] = "Demon";
    EXPECT_EQ(UsData::GetCampName(1), "仙  ");
    EXPECT_EQ(UsData::GetCampName(2), "Demon  ");
    EXPECT_EQ(UsData::GetCampName(3), "人  ");
    EXPECT_EQ(UsData::GetCampName(0), "  ");
    EXPECT_EQ(UsData::GetCampName(4), "  ");
}

TEST_F(UsDataTest, NameColourOfTheBattleModes) {
    makeHero(1, 30);
    struct Case {
        const char* name;
        bool killBattle;
        std::int32_t dungeon;
        std::int64_t roleId;
        std::int32_t camp;
        const char* expected;
    };
    // The kill battle flag decides before the dungeon does: camp 30 gets the flag's colour even in
    // dungeon 600. In 600, camp 98 is the blue side although the hero is in camp 30. In 601 the
    // hero has the own-side colour even with camp 99; camp 70 is still an enemy, but 71 is out of
    // range.
    for (const Case& c : {
             Case{"kill battle, own camp", true, 600, 2, 30, "<color=#5AFFF5>"},
             Case{"kill battle, other camp", true, 0, 2, 31, "<color=#EF1313>"},
             Case{"guild war, blue side", false, 600, 2, 98, "<color=#008E8C>"},
             Case{"guild war, other side", false, 600, 2, 30, "<color=#EF1313>"},
             Case{"gvgc, the hero", false, 601, 1, 99, "<color=#008E8C>"},
             Case{"gvgc, own camp", false, 601, 2, 30, "<color=#008E8C>"},
             Case{"gvgc, other camp", false, 601, 2, 70, "<color=#EF1313>"},
             Case{"gvgc, camp outside the range", false, 601, 2, 71, "<color=#ff634a>"},
             Case{"gvgc, no camp", false, 601, 2, 0, "<color=#FFFFFF>"},
             Case{"other dungeon", false, 602, 2, 30, "<color=white>"},
             Case{"normal map", false, 0, 2, 31, "<color=#ff634a>"},
         }) {
        // The colour is worked out from these globals at the call, so each case sets both, the
        // false and 0 values included.
        GlobalVar::isKillBattleFighting = c.killBattle;
        GlobalVar::duplicateId = c.dungeon;
        UsData data;
        data.roleId = c.roleId;
        data.camp_id(c.camp);
        EXPECT_EQ(data.nameColor(), c.expected) << c.name;
    }
}

TEST_F(UsDataTest, TitleShowsCampAndName) {
    makeHero(1, 1);
    UsData data;
    player(data, 2, 1, "Lin");
    EXPECT_EQ(data.titleTxt(), "仙  <color=white>Lin</color>");
    data.pk_num = 3;
    data.camp_id(0);
    EXPECT_EQ(data.titleTxt(), "  <color=#EF1313>Lin</color>\n");
    // A faction puts its own line first. Its title has no text here, so the tag pair is empty but
    // the line remains.
    data.factionVo.index = 4;
    EXPECT_EQ(data.titleTxt(), "<color=#11B215></color>\n  <color=#EF1313>Lin</color>\n");
}

TEST_F(UsDataTest, PartnerLineReadsItsTemplateFromTheTextTable) {
    LanUtil::setData("105585=Spouse of {1}\n105586=Wife of {1}");
    UsData data;
    player(data, 2, 0, "Lin");
    data.gender = 1;
    data.partner_name("Mei");
    EXPECT_EQ(data.titleTxt(), "Spouse of Mei\n  <color=#FFFFFF>Lin</color>");
    data.gender = 2;
    // The whole template is the key of the translation, so it is looked up before the partner's
    // name replaces {1}.
    TextMgr::m_uiDic["Wife of {1}"] = "Épouse de {1}";
    EXPECT_EQ(data.titleTxt(), "Épouse de Mei\n  <color=#FFFFFF>Lin</color>");
    // Without a template the partner's name stands alone, never the text id.
    data.gender = 3;
    EXPECT_EQ(data.titleTxt(), "Mei\n  <color=#FFFFFF>Lin</color>");
}

// The opening bracket of a tag inside a name is swapped for its full-width form, and the closing
// one stays. The title adds colour tags of its own, so the checks look for the exact tags from the
// names.
TEST_F(UsDataTest, PlayerNamesCannotOpenColourTags) {
    UsData data;
    player(data, 2, 0, "<color=#FF0000>Admin</color>");
    data.partner_name("<b>Mei");
    const std::string title = data.titleTxt();
    EXPECT_EQ(title.find("<color=#FF0000>"), std::string::npos) << title;
    EXPECT_EQ(title.find("<b>"), std::string::npos) << title;
    EXPECT_NE(title.find("＜color=#FF0000>Admin＜/color>"), std::string::npos) << title;
    EXPECT_NE(title.find("＜b>Mei"), std::string::npos) << title;
}

TEST_F(UsDataTest, NamePositionComesFromTheScripts) {
    answerConf("role_cfg|1|normal_name_pos", "'0.5, 2.25,-1'");
    answerConf("role_cfg|1|swim_name_pos", "'1,2,3,4', 'extra'");
    answerConf("role_cfg|2|normal_name_pos", "'1,2'");
    answerConf("role_cfg|2|swim_name_pos", "'a,b,c'");
    answerConf("role_cfg|3|normal_name_pos", "5");
    struct Case {
        std::int32_t gender;
        bool swim;
        engine::Vector3 expected;
    };
    // The first three numbers of the first answer count, so '1,2,3,4' gives {1, 2, 3}. Too few
    // numbers, letters, a bare number or no answer give the zero vector, not a partly filled one.
    for (const Case& c :
         {Case{1, false, {0.5f, 2.25f, -1}}, Case{1, true, {1, 2, 3}}, Case{2, false, {0, 0, 0}},
          Case{2, true, {0, 0, 0}}, Case{3, false, {0, 0, 0}}, Case{3, true, {0, 0, 0}}}) {
        UsData data;
        data.gender = c.gender;
        const engine::Vector3 pos = data.GetNamePos(c.swim);
        EXPECT_FLOAT_EQ(pos.x, c.expected.x) << c.gender << c.swim;
        EXPECT_FLOAT_EQ(pos.y, c.expected.y) << c.gender << c.swim;
        EXPECT_FLOAT_EQ(pos.z, c.expected.z) << c.gender << c.swim;
    }
    EXPECT_EQ(confCalls().front(), "role_cfg|1|normal_name_pos");
}

}  // namespace
