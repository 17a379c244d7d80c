/*
 * Checks how clicks in the editor become stored spawns and how those spawns become markers in
 * ThingUtil. A placement goes from the chosen prototype through a simulated click to NPCSpawnData,
 * and from there to a marker: monsters wait in the delay list under their spawn id, while NPCs and
 * exits are found directly under their prototype id. Turning or deleting the selected marker has
 * to change the stored spawn as well. ThingUtil is shared, so the fixture resets it before and
 * after each test.
 */
#include "EditorSceneFixture.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "world/MapUtil.h"
#include "world/QOR_ExitData.h"

namespace {

// The editor in mode 1 with two monster prototypes, an NPC and an exit to scene 1002.
class SpawnPlacingTest : public EditorSceneTest {
  protected:
    void putTables() override {
        // The jid becomes the marker's srcCid for monsters and NPCs, and for an exit the remark
        // holds the target position. Exit 1003 has no remark, to cover that case.
        putTable("monster_cfg", R"({"2001": {"id": 2001, "jid": "3001", "name": "wolf"},
                                    "2002": {"id": 2002, "jid": "3002", "name": "bear"}})");
        putTable("npc_cfg", R"({"100001": {"id": 100001, "jid": "4001", "name": "smith"},
                                "1002": {"id": 1002, "jid": "0", "name": "gate",
                                         "remark": "12.5,3"},
                                "1003": {"id": 1003, "jid": "0", "name": "old gate"}})");
    }
    void SetUp() override {
        EditorSceneTest::SetUp();
        ThingUtil::reset();
        // Placing works in mode 1 only after the base fixture has prepared the editor, so the mode
        // is set last.
        editor().curEditorMode = 1;
    }
    void TearDown() override {
        ThingUtil::reset();
        MapUtil::mapData = nullptr;
        EditorSceneTest::TearDown();
    }
    // Chooses the prototype by id and clicks at the given point. The same monsterIndex serves both
    // lists, so npcMode decides which list it refers to. If the id is not in that list, the index
    // keeps its old value.
    void placeAt(float x, float z, int proto, bool npc) {
        editor().npcMode = npc;
        const auto& protos = npc ? editor().npcProtos : editor().monsterProtos;
        for (std::size_t i = 0; i < protos.size(); ++i) {
            if (protos[i]->protoid == static_cast<std::uint32_t>(proto)) editor().monsterIndex = i;
        }
        press(0, over(x, z));
        release(0, over(x, z));
    }
    // Dereferences the list for scene 1001, so something must have been added there first;
    // otherwise the query gives null.
    static const NPCSpawnData::List& monsters() { return *NPCSpawnData::GetSpawnList(1001); }
    static const NPCSpawnData::List& npcs() { return *NPCSpawnData::GetNPCSpawnList(1001); }
};

TEST_F(SpawnPlacingTest, MonstersAreStoredAtWholeUnitsAndQueuedAsMarkers) {
    placeAt(2.9f, 7.99f, 2001, false);
    placeAt(4, 4, 2001, false);
    ASSERT_EQ(monsters().size(), 2u);
    EXPECT_NE(monsters()[0]->spawnid, monsters()[1]->spawnid);
    // The fraction is cut off, not rounded: 2.9 becomes 2 and 7.99 becomes 7.
    EXPECT_FLOAT_EQ(monsters()[0]->px, 2);
    EXPECT_FLOAT_EQ(monsters()[0]->py, 7);
    EXPECT_EQ(monsters()[0]->dir, 90);
    // The marker's cid is the prototype id, so two wolves share it; only the spawn id tells them
    // apart.
    const auto queued = ThingUtil::instance().getInDelayList(monsters()[0]->spawnid);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->hp(), 1000);
    EXPECT_EQ(queued->cid(), "2001");
    EXPECT_EQ(queued->scene_id, 1001);

    // There are two monster prototypes, so index 7 is past the end and the click must be ignored.
    editor().monsterIndex = 7;
    press(0, over(5, 5));
    release(0, over(5, 5));
    EXPECT_EQ(monsters().size(), 2u) << "no prototype at that index";
}

TEST_F(SpawnPlacingTest, AnNpcPlacedTwiceMovesAndKeepsOneMarker) {
    placeAt(3, 3, 100001, true);
    placeAt(6, 6, 100001, true);
    ASSERT_EQ(npcs().size(), 1u);
    EXPECT_FLOAT_EQ(npcs()[0]->px, 6);
    int markers = 0;
    // The comparison adds 1 for each marker with the NPC's id, so a marker left at the old place
    // would make the count 2.
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) markers += id == 100001;
    EXPECT_EQ(markers, 1);
    const auto npc = ThingUtil::instance().getThingById(100001);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->data()->kind, AnKind::NPC);
    EXPECT_EQ(npc->data()->srcCid(), "4001");
}

TEST_F(SpawnPlacingTest, ExitsTakeTheirTargetFromThePrototype) {
    placeAt(2, 2, 1002, true);
    placeAt(3, 3, 1003, true);
    ASSERT_EQ(npcs().size(), 2u);
    // The remark "12.5,3" is split at the comma into targetX 12.5 and targetY 3.
    EXPECT_FLOAT_EQ(npcs()[0]->targetX, 12.5f);
    EXPECT_FLOAT_EQ(npcs()[0]->targetY, 3);
    EXPECT_FLOAT_EQ(npcs()[1]->targetX, 0) << "a remark without a comma leaves the target";
    const auto portal = ThingUtil::instance().getThingById(1002);
    ASSERT_NE(portal, nullptr);
    auto* exit = dynamic_cast<QOR_ExitData*>(portal->data().get());
    ASSERT_NE(exit, nullptr);
    // An exit's prototype id doubles as the scene it leads to. Its marker has a fixed srcCid
    // instead of the prototype's jid, which is "0" here.
    EXPECT_EQ(exit->sceneId, 1002);
    EXPECT_EQ(exit->srcCid(), "chuansong");
}

TEST_F(SpawnPlacingTest, TheSelectedMarkerTurnsAndIsDeletedWithItsSpawn) {
    placeAt(3, 3, 100001, true);
    editor().selected_target = ThingUtil::instance().getThingById(100001);
    editor().SetMonsterDir(45);
    // The direction is written through to the stored spawn, so a later save would contain it.
    EXPECT_EQ(npcs()[0]->dir, 45);
    engine::Input::pressKey("Delete");
    engine::Input::endFrame();
    engine::Input::releaseKey("Delete");
    editor().Update();
    // The list for the scene is still there but empty, so dereferencing it through npcs() works.
    EXPECT_TRUE(npcs().empty());
    EXPECT_EQ(ThingUtil::instance().getThingById(100001), nullptr);
    EXPECT_EQ(editor().selected_target, nullptr);

    editor().SetMonsterDir(10);  // nothing selected: nothing happens
    press(1, over(-40, -40));
    release(1, over(-40, -40));  // a right click on nothing keeps nothing selected
    EXPECT_EQ(editor().selected_target, nullptr);
}

TEST_F(SpawnPlacingTest, ASceneChangeShowsTheStoredSpawnsAndFollowsTheShownMap) {
    // These spawns go straight into the store, past the editor, so their markers can only come
    // from OnChangeScene.
    NPCSpawnData::AddSpawn(1001, 2002, 1, 1, 90);
    NPCSpawnData::AddSpawn(1001, 9999, 2, 2, 90);  // no such prototype: not shown
    NPCSpawnData::AddNPCSpawn(1001, 100001, 3, 3, 90, "smith");
    auto exit = NPCSpawnData::AddNPCSpawn(1001, 1002, 4, 4, 0, "gate");
    auto shown = std::make_shared<MapData>();
    shown->gridXNum = shown->gridYNum = 10;
    shown->gridData.assign(10, std::vector<std::int32_t>(10, 0));
    shown->areaData.assign(10, std::vector<std::int32_t>(10, 0));
    shown->gridData[5][5] = 1;
    // Must be set before OnChangeScene, which takes over this map as the editor's current one and
    // redraws the mask from it.
    MapUtil::mapData = shown;
    editor().OnChangeScene();
    EXPECT_EQ(editor().curMapData, shown);
    EXPECT_EQ(editor().mapDataMask->getPixel(5, 5).r, 255) << "the mask follows the shown map";
    const auto first = NPCSpawnData::GetSpawnList(1001)->front();
    const auto queued = ThingUtil::instance().getInDelayList(first->spawnid);
    ASSERT_NE(queued, nullptr);
    // A monster shown from the store gets 1 hp, while one placed by a click gets 1000.
    EXPECT_EQ(queued->hp(), 1);
    EXPECT_EQ(queued->srcCid(), "3002");
    EXPECT_EQ(
        ThingUtil::instance().getInDelayList(NPCSpawnData::GetSpawnList(1001)->back()->spawnid),
        nullptr);
    EXPECT_NE(ThingUtil::instance().getThingById(100001), nullptr);
    EXPECT_NE(ThingUtil::instance().getThingById(exit->spawnid), nullptr);
}

}  // namespace
