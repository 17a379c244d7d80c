/*
 * Checks the player-side records on their own, without building entities: change detection in the
 * camp setter, the expiry of remembered enemies, the starting values, and the lookup of faction
 * colours. RecordFixture supplies the host that counts name refreshes and the tables from which
 * FationVo takes its row. Each case makes new records and states its own clock steps.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/FationVo.h"
#include "entities/records/QOR_BaseVo.h"
#include "entities/records/RoleData.h"

namespace {

class RoleDataTest : public RecordFixture {};

TEST_F(RoleDataTest, ANewCampRefreshesEveryName) {
    RoleData hero;
    // The repeated value 2 leaves the count at 1, so the refresh depends on a change and not on
    // the call. Without a host the setter must still store the camp.
    hero.camp_id(2);
    hero.camp_id(2);
    EXPECT_EQ(hero.camp_id(), 2);
    EXPECT_EQ(host->nameResets, 1);
    hero.camp_id(3);
    EXPECT_EQ(host->nameResets, 2);
    ThingRecordHost::install(nullptr);
    hero.camp_id(4);
    EXPECT_EQ(hero.camp_id(), 4);
}

TEST_F(RoleDataTest, EnemiesAreRememberedForAThousandSeconds) {
    RoleData hero;
    engine::Time::advanceManualClock(10);
    PlayerHurtMe hit;
    hit.targetId = 77;
    hit.time = static_cast<float>(engine::Time::realtimeSinceStartup());
    hero.hurtsMe[77] = hit;

    // The hit carries the clock reading taken before this step, so its age is now exactly 1000
    // seconds and still counts. Half a second more is past the limit.
    engine::Time::advanceManualClock(1000);
    EXPECT_TRUE(hero.isMyEnemy(77));
    EXPECT_FALSE(hero.hurtsMe[77].isTimeOut());
    EXPECT_FALSE(hero.isMyEnemy(78));
    engine::Time::advanceManualClock(0.5);
    EXPECT_FALSE(hero.isMyEnemy(77));
    EXPECT_TRUE(hero.hurtsMe[77].isTimeOut());
    EXPECT_EQ(hero.hurtsMe.size(), 1u);
}

TEST_F(RoleDataTest, HeroRecordStartsEmpty) {
    RoleData hero;
    EXPECT_EQ(hero.flyType, 0);
    EXPECT_EQ(hero.last_scene, 0);
    EXPECT_TRUE(hero.hurtsMe.empty());
    EXPECT_EQ(hero.kind, AnKind::PLAYER);
}

TEST_F(RoleDataTest, BaseVoStartsWithoutIdsAndWithAnEmptyName) {
    const QOR_BaseVo vo;
    EXPECT_FALSE(vo.isExit);
    EXPECT_EQ(vo.name, "");
    EXPECT_EQ(vo.id, std::nullopt);
    EXPECT_EQ(vo.srcId, std::nullopt);
}

TEST_F(RoleDataTest, FactionColourEntryFallsBackToTheFirst) {
    loadTables({{"fation", R"({"3": {"color": [
                    [1, "red", 0, {"1": {"file": "red_m"}, "2": {"file": "red_f"}}],
                    [2, "blue", 0, {"1": {"file": "blue_m"}}]]},
                  "4": {"name": "no colours"}, "6": [1, 2],
                  "7": {"color": [["x", "", 0, {"1": {"file": "x_m"}}]]}})"}});
    // Colour 2 exists, so its missing key 2 gives nothing and does not borrow "red_f". Colour 9
    // has no entry at all, and that is when the first one answers.
    FationVo blue(3, 2);
    EXPECT_EQ(blue.getSrcCid(1), "blue_m");
    EXPECT_EQ(blue.getSrcCid(2), std::nullopt);
    EXPECT_EQ(blue.getSrcCid2(1), std::nullopt);
    FationVo unknownColour(3, 9);
    EXPECT_EQ(unknownColour.getSrcCid(2), "red_f");
    FationVo noColours(4, 1);
    EXPECT_EQ(noColours.getCurColorDefine(), nullptr);
    EXPECT_EQ(noColours.getSrcCid(1), std::nullopt);
    EXPECT_EQ(FationVo(6, 1).getSrcCid(1), std::nullopt);
    EXPECT_EQ(FationVo(7, 1).getSrcCid(1), "x_m");
    FationVo noRow(5, 1);
    EXPECT_EQ(noRow.config, nullptr);
    EXPECT_EQ(noRow.getSrcCid(1), std::nullopt);
}

}  // namespace
