/*
 * Puts NPCs, boss tombs and a tower into the world and checks the marks and labels a player would
 * see over them. SetUp fills the config tables and packs two marker prefabs before a test adds an
 * entity, because marker, dungeon and monster are looked up there by key. A test then changes a
 * task state, the dungeon id, the view range or the clock, and loadBodies, pumpAll or tick carries
 * that change on to the body, the effect list or the title text. GlobalVar, PlayerData and the
 * config tables are shared by the whole program, so the tests set the values they depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "EntityFixture.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "core/ToolUtil.h"
#include "engine/time/Time.h"
#include "entities/records/QOR_CharData.h"
#include "entities/world_objects/BossDeadThing.h"
#include "entities/world_objects/NpcPlayer.h"
#include "entities/world_objects/TowerThing.h"

namespace {

using entities::EntityTest;

// NPC marks hung on the body's "root" node, and a boss dungeon 13 beside a normal map 1.
class WorldObjectTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        QOR_ConfigManager& tables = QOR_ConfigManager::getInstance();
        // The bundle path is "floder" and "fileName" joined, here effects/hanger/marks, and
        // "modelName" picks the prefab inside it. Both marks therefore come out of the one bundle
        // packed below.
        tables.putTable("player_hanger_cfg", engine::Json::parse(R"({
            "FIGHT_wenhao": {"fileName": "marks", "floder": "effects/hanger",
                "modelName": "wenhao", "nor": {"bone": "root"}},
            "FIGHT_tanhao": {"fileName": "marks", "floder": "effects/hanger",
                "modelName": "tanhao", "nor": {"bone": "root"}}})"));
        // Each row's dup_type equals its key, so a dungeon id set by a test stands for the type as
        // well.
        tables.putTable("dup_cfg", engine::Json::parse(R"({"1": {"dup_type": 1},
            "13": {"dup_type": 13}, "24": {"dup_type": 24}, "32": {"dup_type": 32},
            "38": {"dup_type": 38}, "15": {"dup_type": 15}})"));
        tables.putTable("monster_cfg", engine::Json::parse(R"({"900": {"name": "Wolf",
            "lvl": 60}})"));
        inPackage(
            "effects/hanger/marks",
            loader::packed("effects/hanger/marks", {{"wenhao",
                                                     engine::AssetKind::Prefab,
                                                     results::textBytes(R"({"name": "wenhao"})"),
                                                     {}},
                                                    {"tanhao",
                                                     engine::AssetKind::Prefab,
                                                     results::textBytes(R"({"name": "tanhao"})"),
                                                     {}}}));
    }

    // The role id doubles as the monster_cfg key: 900 finds the Wolf row, 901 finds none. The cid
    // "m1" is the key into scene_obj_cfg, and refreshTime counts in the same seconds as
    // GlobalVar::serverTime().
    static std::shared_ptr<QOR_CharData> tomb(std::int64_t bossId, std::int64_t refreshTime) {
        auto record = std::make_shared<QOR_CharData>();
        record->roleId = bossId;
        record->cid("m1");
        record->kind = AnKind::NONE;
        record->category("monster");
        record->RefreshTime = refreshTime;
        return record;
    }
    // Reads only the front effect, so a second mark would go unseen here; the size check in the
    // task state test covers that. The empty check keeps front() off an empty list.
    static std::string marker(const NpcPlayer& npc) {
        return npc.effectList.empty() ? "" : npc.effectList.front()->data().srcId();
    }
};

TEST_F(WorldObjectTest, TheNpcMarkerFollowsTheTaskState) {
    auto record = monster(200001);
    record->kind = AnKind::NPC;
    auto npc = ThingUtil::instance().addNpc(record);
    // Set before the body: the marker waits for it.
    npc->SetTaskState(2);
    loadBodies();
    pumpAll();
    EXPECT_EQ(marker(*npc), "FIGHT_wenhao");
    // Its animated body gets no listener added.
    EXPECT_EQ(npc->avatar()->getComponent<AnimationListener>(), nullptr);

    struct Case {
        std::int32_t state;
        const char* marker;
    };
    // The order goes from one mark to the other, to none, back to a mark and to none again, so
    // replacing, removing and adding are all seen. Nothing is pumped between steps: effectList has
    // to change within SetTaskState itself.
    const Case cases[] = {{1, "FIGHT_tanhao"}, {0, ""}, {2, "FIGHT_wenhao"}, {3, ""}};
    for (const Case& c : cases) {
        npc->SetTaskState(c.state);
        EXPECT_EQ(marker(*npc), c.marker) << c.state;
        EXPECT_LE(npc->effectList.size(), 1u) << c.state;
    }
}

TEST_F(WorldObjectTest, AnNpcLoadsWhenInViewWhateverTheSettingsHide) {
    // Monsters and other players hidden by the settings, the cap on shown players at 0.
    PlayerData::getInstance().setSettingState(3, true);
    auto near = monster(200001, 1, 1);
    near->kind = AnKind::NPC;
    auto far = monster(200002, 30, 30);
    far->kind = AnKind::NPC;
    auto shown = ThingUtil::instance().addNpc(near);
    auto away = ThingUtil::instance().addNpc(far);
    loadBodies();
    EXPECT_NE(shown->avatar(), nullptr);
    EXPECT_EQ(away->loadState, 0);
    // Moving the view to (30, 30) brings the far NPC into range; until then its load has not even
    // begun.
    QOR_SceneRange::updateViewRange(30, 30);
    loadBodies();
    EXPECT_NE(away->avatar(), nullptr);
}

TEST_F(WorldObjectTest, ABossTombCountsDownOnlyInTheBossDungeons) {
    // 3725 seconds is 1 h 2 min 5 s, far enough ahead that the countdown cannot run out before the
    // test sets it to zero itself.
    auto record = tomb(900, GlobalVar::serverTime() + 3725);
    auto grave = ThingUtil::instance().addBossDeadThing(record);
    ASSERT_NE(grave->titleText.get(), nullptr);
    // A tomb without a scene-object row keeps its label hidden.
    EXPECT_FALSE(grave->titleText->gameObject()->activeSelf());

    GlobalVar::duplicateId = 1;
    // The label is kept before any frame runs, so a frame that wrote a countdown in the ordinary
    // dungeon would show as a difference.
    const std::string named = grave->titleText->text();
    loadBodies();
    EXPECT_EQ(grave->loadState, 0);
    EXPECT_EQ(grave->titleText->text(), named);

    for (const std::int32_t dungeon : {13, 24, 32, 38}) {
        GlobalVar::duplicateId = dungeon;
        // RefreshTimer holds the time of the last refresh. Setting it back to -1 makes the next
        // tick due at once; otherwise the half-second limit would hold back the dungeons that
        // follow the first.
        grave->RefreshTimer = -1;
        grave->titleText->setText("");
        tick();
        EXPECT_NE(grave->titleText->text(), "") << dungeon;
    }
    pumpAll();
    ASSERT_NE(grave->avatar(), nullptr);
    EXPECT_EQ(record->nickname(), "WolfУр60");
    // The head sits over the body's name pivot.
    EXPECT_EQ(grave->headContainer->transform()->localPosition(), (engine::Vector3{0, 4.5f, 0}));

    // Refreshed at most every half second of real time.
    grave->RefreshTimer = engine::Time::realtimeSinceStartup();
    grave->titleText->setText("old");
    advance(0.4);
    tick();
    EXPECT_EQ(grave->titleText->text(), "old");
    advance(0.1);
    // Taken after the clock moved and before the tick, so the expected text counts from the same
    // server time as the label. The waits add up to 0.4 + 0.1 = 0.5 s, which is just enough for a
    // refresh.
    const std::int64_t left = record->RefreshTime - GlobalVar::serverTime();
    tick();
    EXPECT_EQ(grave->titleText->text(), record->titleTxt() + "\n<color=#EF1313>" +
                                            ToolUtil::GetSecondString(static_cast<int>(left)) +
                                            "后刷新</color>");
    EXPECT_NE(record->titleTxt().find("WolfУр60"), std::string::npos);

    // A passed return time shows zero.
    record->RefreshTime = 0;
    advance(0.6);
    tick();
    EXPECT_NE(grave->titleText->text().find("00:00:00后刷新"), std::string::npos);
}

TEST_F(WorldObjectTest, ATombWithoutAMonsterRowKeepsOnlyTheLevelMark) {
    GlobalVar::duplicateId = 13;
    // With no monster_cfg row for 901, neither name nor level adds anything, and only the fixed
    // mark that stands between them is left.
    auto record = tomb(901, 0);
    ThingUtil::instance().addBossDeadThing(record);
    loadBodies();
    EXPECT_EQ(record->nickname(), "Ур");
}

TEST_F(WorldObjectTest, ATombNamedByItsSceneObjectRowShowsItsLabel) {
    QOR_ConfigManager::getInstance().putTable("scene_obj_cfg",
                                              engine::Json::parse(R"({"m1": {"name": "Tomb"}})"));
    // The row keyed "m1" matches the cid that tomb() gives, which is what turns the label on,
    // before any frame has run.
    auto grave = ThingUtil::instance().addBossDeadThing(tomb(900, 0));
    ASSERT_NE(grave->titleText.get(), nullptr);
    EXPECT_TRUE(grave->titleText->gameObject()->activeSelf());
}

TEST_F(WorldObjectTest, ATowerKeepsItsNameShown) {
    // Built directly and not through ThingUtil, so the test has to dispose of it itself at the
    // end.
    auto tower = std::make_shared<TowerThing>();
    tower->data(monster(5));
    ASSERT_NE(tower->titleText.get(), nullptr);
    EXPECT_TRUE(tower->titleText->gameObject()->activeSelf());
    tower->settitletext(false);
    EXPECT_TRUE(tower->titleText->gameObject()->activeSelf());
    tower->dispose();
}

}  // namespace
