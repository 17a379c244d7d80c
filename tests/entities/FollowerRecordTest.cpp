/*
 * Checks how follower records turn a follow type and an id into a config row, a model name, a
 * nickname and display records. The fixture loads one small table per source, and most tests build
 * a PetData directly and read it back without creating an entity. The order of the setters
 * matters, because an escort takes its monster row when a setter runs and then keeps it. The last
 * test covers SwordsManData, which accepts the same calls but drops the shapes.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/PetData.h"
#include "entities/records/SwordsManData.h"
#include "entities/records/UsData.h"

namespace {

class FollowerRecordTest : public RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        // Row 701 is left empty so that an escort using it has a row but no model_src, which is a
        // different case from an id without a row.
        loadTables({{"monster_cfg", R"({"700": {"model_src": "escort_body"}, "701": {}})"},
                    {"escort_girl_cfg", R"({"e1": {"model": "girl_model"}})"},
                    {"swordsmen_cfg", R"({"40": {"name": "Blade", "model_id": "sword_hero"},
                                         "41": {"model_id": "nameless"}})"},
                    {"role_lingbao_cfg", R"({"50": {"model_name": "lingbao_m"}})"},
                    {"role_pet_cfg", R"({"60": {"model_name": "beast_m"}})"},
                    {"xianwa_cfg", R"({"70": {"model_id": "child_m"}})"},
                    {"role_wing_cfg", R"({"300": {"id": 300, "jid": "wing_jid"}})"},
                    {"role_beishi_cfg", R"({"8": {"model_name": "back_m"}})"}});
    }

    // The type is set before the id because the id setter loads the row according to the type
    // known by then.
    static std::unique_ptr<PetData> follower(int type, int beast) {
        auto data = std::make_unique<PetData>();
        data->followType(type);
        data->beast_id(beast);
        return data;
    }
};

TEST_F(FollowerRecordTest, StartsAsAShadowlessPet) {
    PetData data;
    EXPECT_EQ(data.kind, AnKind::PET);
    EXPECT_FALSE(data.showShadow);
    EXPECT_EQ(data.resType(), 0);
    EXPECT_FALSE(data.hasWing());
    EXPECT_EQ(data.weaponData(), nullptr);
}

TEST_F(FollowerRecordTest, ModelFollowsTheFollowType) {
    struct Case {
        int type;
        int beast;
        std::int64_t roleId;
        const char* cid;
        std::optional<std::string> model;
        std::optional<std::string> source;
    };
    // An escort's modelSrc prefers the monster row, while srcCid comes from the escort table by
    // cid: row 700 gives "escort_body" against "girl_model", and the empty row 701 gives
    // "girl_model" for both. Type 1 looks up its roleId instead of the beast id, and a miss there
    // gives an empty string, where a miss for types 3 and 7 gives no value.
    for (const Case& c : {
             Case{3, 700, 0, "e1", "escort_body", "girl_model"},
             Case{3, 701, 0, "e1", "girl_model", "girl_model"},
             Case{3, 404, 0, "e9", std::nullopt, std::nullopt},
             Case{4, 40, 0, nullptr, "sword_hero", "sword_hero"},
             Case{5, 50, 0, nullptr, "lingbao_m", "lingbao_m"},
             Case{6, 60, 0, nullptr, "beast_m", "beast_m"},
             Case{7, 70, 0, nullptr, "child_m", "child_m"},
             Case{7, 71, 0, nullptr, std::nullopt, std::nullopt},
             Case{1, 0, 300, nullptr, "wing_jid", "wing_jid"},
             Case{1, 0, 301, nullptr, "", ""},
         }) {
        // Each case needs a new record, since a row once taken would answer for the next case as
        // well.
        PetData data;
        data.roleId = c.roleId;
        if (c.cid) data.cid(c.cid);
        data.followType(c.type);
        data.beast_id(c.beast);
        EXPECT_EQ(data.modelSrc(), c.model) << c.type << " " << c.beast;
        EXPECT_EQ(data.srcCid(), c.source) << c.type << " " << c.beast;
    }
}

TEST_F(FollowerRecordTest, EscortTakesItsMonsterRowOnce) {
    const auto escort = follower(3, 700);
    ASSERT_NE(escort->config(), nullptr);
    // The id changes to 701 but the row of 700 stays, so the model is still "escort_body".
    escort->beast_id(701);
    EXPECT_EQ(escort->beast_id(), 701);
    EXPECT_EQ(escort->modelSrc(), "escort_body");

    // With the id set before the type, neither setter loads the row. Setting the follow target
    // afterwards makes up for it.
    PetData late;
    late.beast_id(700);
    late.followType(3);
    EXPECT_EQ(late.config(), nullptr);
    late.followTarget(1);
    EXPECT_NE(late.config(), nullptr);
    EXPECT_EQ(late.followTarget(), 1);
}

TEST_F(FollowerRecordTest, SwordCompanionIsNamedAfterItsMaster) {
    EXPECT_EQ(follower(4, 40)->nickname(), "Blade");

    auto master = std::make_shared<UsData>();
    master->nickname("Lin");
    host->records[90] = master;
    // The key is the text looked up for the name pattern. Its replacement puts the sword's name,
    // argument 1, before the master's, argument 0, so the result also shows that the arguments are
    // not swapped.
    TextMgr::m_uiDic["{0}的{1}"] = "{1} of {0}";
    PetData owned;
    owned.followType(4);
    owned.master_id(90);
    owned.beast_id(40);
    EXPECT_EQ(owned.nickname(), "Blade of Lin");

    // No record is stored under 91, so the name falls back to the sword's own, as it does for a
    // companion without a master id.
    PetData unseenMaster;
    unseenMaster.followType(4);
    unseenMaster.master_id(91);
    unseenMaster.beast_id(40);
    EXPECT_EQ(unseenMaster.nickname(), "Blade");

    const auto noRow = follower(4, 404);
    EXPECT_EQ(noRow->nickname(), std::nullopt);
    EXPECT_EQ(noRow->config(), nullptr);
}

TEST_F(FollowerRecordTest, EscortTableAsAListGivesNoModel) {
    // Drops the tables from SetUp first, so that the escort table exists only in its list form.
    QOR_ConfigManager::reset();
    loadTables({{"escort_girl_cfg", R"([{"model": "girl_model"}])"}});
    PetData escort;
    escort.cid("e1");
    escort.followType(3);
    EXPECT_EQ(escort.srcCid(), std::nullopt);
    // In a list the cid is read as an index: "0" finds the first entry, while "e1" is no index and
    // finds nothing.
    escort.cid("0");
    EXPECT_EQ(escort.srcCid(), "girl_model");
}

TEST_F(FollowerRecordTest, OtherTypesLoadNoRow) {
    // Id 700 does exist in monster_cfg, so the missing row is due to the type and not to the id.
    for (int type : {1, 2, 5, 6, 7}) {
        const auto data = follower(type, 700);
        EXPECT_EQ(data->config(), nullptr) << type;
        EXPECT_EQ(data->nickname(), std::nullopt) << type;
    }
}

TEST_F(FollowerRecordTest, ShapesBuildTheirRecords) {
    PetData data;
    data.mount_shape(12);
    EXPECT_EQ(data.mountsData(), 12);
    data.weapon_shape(3);
    ASSERT_NE(data.weaponData(), nullptr);
    EXPECT_EQ(data.weaponData()->lvl, 3);
    EXPECT_EQ(data.weaponData()->resType, 0);
    data.state(2);
    EXPECT_EQ(data.state(), 2);
    // Reading through the base class must give the same state, so the two levels cannot hold
    // separate values.
    EXPECT_EQ(static_cast<ThingData&>(data).state(), 2);
}

TEST_F(FollowerRecordTest, DisplayUpdatesSetTheDiscAndTheBackOrnament) {
    PetData data;
    data.UpdateDisplay(S2CUpdateDescCmd::FeiPan, 5);
    EXPECT_EQ(data.mount_shape(), 5);
    EXPECT_EQ(data.mountsData(), 5);
    EXPECT_EQ(data.mountType(), 41);

    data.UpdateDisplay(S2CUpdateDescCmd::BeiShi, 8);
    ASSERT_TRUE(data.hasWing());
    EXPECT_EQ(data.wingData()->wingType(), S2CUpdateDescCmd::BeiShi);
    EXPECT_EQ(data.wingData()->srcId(), "back_m");
    // Kept to show that an ornament of 0, a seat or a wing leaves the very same record in place. A
    // disc of 0, by contrast, does clear the ride.
    const auto kept = data.wingData();
    data.UpdateDisplay(S2CUpdateDescCmd::BeiShi, 0);
    EXPECT_EQ(data.wingData(), kept);

    data.UpdateDisplay(S2CUpdateDescCmd::ZuoYi, 9);
    data.UpdateDisplay(S2CUpdateDescCmd::Wing, 9);
    EXPECT_EQ(data.mountsData(), 5);
    EXPECT_EQ(data.wingData(), kept);

    data.UpdateDisplay(S2CUpdateDescCmd::FeiPan, 0);
    EXPECT_EQ(data.mountsData(), 0);
}

TEST_F(FollowerRecordTest, ScriptFollowerKeepsOnlyTypeMasterAndRideKind) {
    SwordsManData data;
    EXPECT_EQ(data.kind, AnKind::FOLLOWER);
    // The calls go through the interface, as code that does not know the concrete record would
    // make them. The shapes of 3 are accepted without error but read back as 0, and no weapon or
    // wing record is made.
    IFollower& follower = data;
    follower.followType(4);
    follower.master_id(90);
    follower.mountType(41);
    follower.mount_shape(3);
    follower.weapon_shape(3);
    data.wing_shape(2);
    EXPECT_EQ(follower.followType(), 4);
    EXPECT_EQ(follower.master_id(), 90);
    EXPECT_EQ(follower.mountType(), 41);
    EXPECT_EQ(follower.mount_shape(), 0);
    EXPECT_EQ(follower.mountsData(), 0);
    EXPECT_EQ(follower.weapon_shape(), 0);
    EXPECT_EQ(data.wing_shape(), 0);
    EXPECT_EQ(follower.weaponData(), nullptr);
    EXPECT_EQ(follower.wingData(), nullptr);
}

}  // namespace
