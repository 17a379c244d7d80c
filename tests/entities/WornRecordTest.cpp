/*
 * Checks how the records of worn items turn an id, together with a type, system or gender, into a
 * model name and an attach point. The records answer from config tables, which SetUp loads before
 * any record is asked. Where no row or field fits, the answer is std::nullopt and not an empty
 * name.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/MorvathData.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/RoleSysData.h"

namespace {

class WornRecordTest : public RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        // Id 3 has a row in both the wing and the back ornament table, so the type alone decides
        // which model comes back.
        loadTables({{"role_wing_cfg", R"({"3": {"model_name": "wing3"}})"},
                    {"role_beishi_cfg", R"({"3": {"model_name": "back3"}})"},
                    {"role_shenjian_cfg", R"({"6": {"model_name": "sword6"}})"},
                    {"role_upgrade_sb", R"({"5": {"model": "blade5", "model_female": "blade5f",
                                                  "model2": "blade5b",
                                                  "mountPoint": {"1": "hand_r", "2": "hand_l"}},
                                            "6": {"model": "blade6"}})"}});
    }
};

TEST_F(WornRecordTest, WingModelAndPointFollowItsType) {
    struct Case {
        S2CUpdateDescCmd type;
        std::optional<std::string> model;
        std::optional<std::string> point;
    };
    // Mount belongs to neither table, so it yields no model and no point even though id 3 exists
    // in both.
    for (const Case& c : {Case{S2CUpdateDescCmd::Wing, "wing3", "B_chibang"},
                          Case{S2CUpdateDescCmd::BeiShi, "back3", "guadian"},
                          Case{S2CUpdateDescCmd::Mount, std::nullopt, std::nullopt}}) {
        const QOR_WingData wing(3, c.type);
        EXPECT_EQ(wing.wingId(), 3);
        EXPECT_EQ(wing.srcId(), c.model) << static_cast<int>(c.type);
        EXPECT_EQ(wing.filePath(), c.model) << static_cast<int>(c.type);
        EXPECT_EQ(wing.getWingPoint(1), c.point) << static_cast<int>(c.type);
        EXPECT_TRUE(wing.getEffects().empty());
    }
    EXPECT_EQ(QOR_WingData(4, S2CUpdateDescCmd::Wing).srcId(), std::nullopt);
}

TEST_F(WornRecordTest, WornModelComesFromTheSwordTable) {
    const MorvathData worn(6);
    EXPECT_EQ(worn.srcId(), "sword6");
    EXPECT_EQ(worn.filePath(), "sword6");
    EXPECT_EQ(worn.getMorvathPoint(2), "root");
    EXPECT_EQ(MorvathData(7).srcId(), std::nullopt);
}

TEST_F(WornRecordTest, HangerReadsItsSystemLevelTable) {
    // The second argument picks the table, here role_upgrade_sb for 2, and the first its row. The
    // getters take the gender: 1 reads "model" and 2 reads "model_female".
    RoleSysData weapon(5, 2);
    EXPECT_EQ(weapon.getSrcCid(1), "blade5");
    EXPECT_EQ(weapon.getSrcCid(2), "blade5f");
    EXPECT_EQ(weapon.getSrcCid2(1), "blade5b");
    EXPECT_EQ(weapon.getMountPoint(1), "hand_r");
    EXPECT_EQ(weapon.getMountPoint(2), "hand_l");
    RoleSysData plain(6, 2);
    // Row 6 has no female model, so gender 2 falls back on "model". A second model or a mount
    // point has no such fallback.
    EXPECT_EQ(plain.getSrcCid(2), "blade6");
    EXPECT_EQ(plain.getSrcCid2(1), std::nullopt);
    EXPECT_EQ(plain.getMountPoint(1), std::nullopt);
    // Under system 3 the level 5 finds nothing, although system 2 has a row for it.
    EXPECT_EQ(RoleSysData(5, 3).getSrcCid(1), std::nullopt);
}

}  // namespace
