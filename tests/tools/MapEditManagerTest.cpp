/*
 * Checks how the map editor's manager is built, how it saves the current map, and how it cleans
 * its stores, using tables and files that the tests write themselves. The manager is a singleton
 * that reads those inputs when first made, and only in map edit mode. A test therefore puts its
 * tables, files and the mode flag in place before its first Instance() call; anything written
 * later would miss construction.
 */
#include "tools/MapEditManager.h"

#include <fstream>
#include <iterator>

#include "ToolsFixture.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "resources/UrlManager.h"
#include "world/MapData.h"

namespace {

class MapEditManagerTest : public ToolsTest {
  protected:
    // Both classes are reset before and after each test, because their state is not tied to the
    // fixture and would otherwise carry over.
    void SetUp() override {
        ToolsTest::SetUp();
        UrlManager::reset();
        PlayerData::reset();
    }
    void TearDown() override {
        UrlManager::reset();
        PlayerData::reset();
        ToolsTest::TearDown();
    }
    static void putEditorTables() {
        putTable("monster_cfg", R"({"2001": {"id": 2001, "jid": "3001", "name": "wolf",
                                             "remark": "grey"},
                                    "2002": {"id": 2002, "jid": "3002", "name": "bear"}})");
        putTable("npc_cfg", R"({"100001": {"id": 100001, "jid": "4001", "name": "smith"},
                                "1002": {"id": 1002, "jid": "0", "name": "gate",
                                         "remark": "12.5,3"}})");
        // Scene 10101 stands before 1002, an order that neither numeric nor text sorting gives, so
        // the later check on mapIDs shows that the table's own order is kept.
        putTable("scenes_cfg", R"({"10101": {"id": 10101, "name": "Town"},
                                   "1002": {"id": 1002, "name": "Field"}})");
    }
};

// The tables are there, yet the lists stay empty because the mode flag is not set. The drawing
// jump point is made regardless and takes id 1.
TEST_F(MapEditManagerTest, OutsideMapEditModeOnlyTheDefaultsExist) {
    putEditorTables();
    MapEditManager& editor = MapEditManager::Instance();
    EXPECT_TRUE(editor.monsterProtos.empty());
    EXPECT_TRUE(editor.mapIDs.empty());
    EXPECT_EQ(editor.curEditorMode, 0);
    EXPECT_TRUE(editor.gShowNavMesh);
    EXPECT_FLOAT_EQ(editor.DEFAULT_Y, -0.1f);
    EXPECT_EQ(editor.m_curOperateJump.pointid, 1);
}

TEST_F(MapEditManagerTest, ConstructionReadsPrototypesStoresAndTheSceneList) {
    putEditorTables();
    writeData(JumpPointData::kClientFile,
              R"({"10101":{"jump":{"0":{"posX":1,"posY":2,"targetX":3,"targetY":4}}}})");
    writeData(NPCSpawnData::kMonsterJson,
              R"([{"sceneid":10101,"protoid":2001,"px":1.5,"py":2.5,"dir":90}])");
    GlobalVar::MapEditMode = true;
    MapEditManager& editor = MapEditManager::Instance();

    // A row without a remark still gets its brackets, left empty, and the jid text supplies the
    // model number.
    EXPECT_EQ(editor.monsterLabels,
              (std::vector<std::string>{"wolf-2001 (grey) 模型:3001", "bear-2002 () 模型:3002"}));
    ASSERT_NE(editor.GetNpcProto(1002), nullptr);
    EXPECT_EQ(editor.GetNpcProto(1002)->desc, "12.5,3");
    EXPECT_EQ(editor.GetMonsterProto(2002)->modelid, 3002u);
    // 100001 exists, but as an NPC: the two kinds are looked up separately.
    EXPECT_EQ(editor.GetMonsterProto(100001), nullptr);
    EXPECT_EQ(editor.mapIDs, (std::vector<std::int32_t>{10101, 1002}));
    EXPECT_EQ(editor.mapNames, (std::vector<std::string>{"Town(10101)", "Field(1002)"}));
    // The drawing jump point took the first id before the file was read.
    EXPECT_EQ(editor.m_curOperateJump.pointid, 1);
    EXPECT_EQ(JumpPointData::GetJumpPointList(10101)->front()->pointid, 2);
    EXPECT_EQ(NPCSpawnData::GetSpawnList(10101)->size(), 1u);

    // Refreshing replaces the list rather than adding to it, so the count stays 2 and does not
    // become 4.
    editor.updateMapDirs();
    EXPECT_EQ(editor.mapIDs.size(), 2u);
}

TEST_F(MapEditManagerTest, MissingOrMalformedTablesGiveEmptyLists) {
    // An array in place of an object yields no monsters at all, whereas one NPC row with a jid
    // that is not a number is skipped by itself and the next row is kept. The scene table is
    // absent, which gives an empty map list.
    putTable("monster_cfg", R"([{"id": 1}])");
    putTable("npc_cfg", R"({"1": {"id": 1, "jid": "x"}, "2": {"id": 2, "jid": "5"}})");
    GlobalVar::MapEditMode = true;
    MapEditManager& editor = MapEditManager::Instance();
    EXPECT_TRUE(editor.monsterProtos.empty());
    ASSERT_EQ(editor.npcProtos.size(), 1u);
    EXPECT_EQ(editor.npcProtos[0]->protoid, 2u);
    EXPECT_TRUE(editor.mapIDs.empty());
}

TEST_F(MapEditManagerTest, SavesTheEditedMapUnderTheScenesOwnName) {
    GlobalVar::MapEditMode = true;
    MapEditManager& editor = MapEditManager::Instance();
    // With no current map there is nothing to save, and the call reports it by returning false.
    EXPECT_FALSE(editor.SaveCurMapdata());

    auto map = std::make_shared<MapData>();
    map->gridXNum = 4;
    map->gridYNum = 3;
    map->gridWidth = 120;
    map->gridHeight = 90;
    map->cellWidth = 30;
    map->cellHeight = 30;
    map->gridData.assign(3, std::vector<std::int32_t>(4, 1));
    map->areaData.assign(3, std::vector<std::int32_t>(4, 0));
    // The grid is indexed by row then column, while getFlag() takes x then y, so this cell is read
    // back as (1, 2). The odd value in a 4 x 3 grid would expose swapped axes.
    map->gridData[2][1] = 9;
    editor.curMapData = map;
    hero()->scene_id = 10101;
    ASSERT_TRUE(editor.SaveCurMapdata());

    // Both the folder and the file name come from the hero's scene id, here 10101.
    const std::filesystem::path file = UrlManager::EditorMapPath() + "maps/s10101/s10101.mpt";
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    MapData readBack;
    ASSERT_TRUE(readBack.read(bytes, false));
    EXPECT_EQ(readBack.gridXNum, 4);
    EXPECT_EQ(readBack.getFlag(1, 2), 9);
}

// The scene id must change only if the map change goes through; here it stays 5 and the log names
// the call.
TEST_F(MapEditManagerTest, ChangingMapWithoutAWorldLogsAndKeepsTheScene) {
    hero()->scene_id = 5;
    MapEditManager::Instance().changeMap(6);
    EXPECT_EQ(hero()->scene_id, 5);
    EXPECT_TRUE(logged("changeMap"));
}

TEST_F(MapEditManagerTest, FolderSearchFollowsDepthAndSkipsHiddenFolders) {
    const std::filesystem::path root = data_.path() / "tree";
    std::filesystem::create_directories(root / "a/b/c");
    std::filesystem::create_directories(root / ".hidden/inner");
    // Depth counts the levels below the root's direct children: -1 finds nothing, 0 finds a, 1
    // adds a/b, and 5 stops at a/b/c because the tree ends there. The root itself is not listed.
    const struct {
        int depth;
        std::size_t count;
    } cases[] = {{-1, 0}, {0, 1}, {1, 2}, {5, 3}};
    for (const auto& c : cases) {
        std::vector<std::filesystem::path> dirs;
        MapEditManager::checkFloderDir(root, dirs, c.depth);
        EXPECT_EQ(dirs.size(), c.count) << c.depth;
        for (const auto& dir : dirs) EXPECT_EQ(dir.string().find(".hidden"), std::string::npos);
    }
    std::vector<std::filesystem::path> dirs;
    MapEditManager::checkFloderDir(root, dirs, 5);
    // Parents come before their children in the result.
    EXPECT_EQ(dirs, (std::vector<std::filesystem::path>{root / "a", root / "a/b", root / "a/b/c"}));
}

TEST_F(MapEditManagerTest, CleanUpRewritesEveryStoreAgainstTheSceneTable) {
    putEditorTables();
    GlobalVar::MapEditMode = true;
    // Scene 4040 is not in the scene table, so its spawn and its jump point must both go, while
    // the jump point of 10101 stays.
    NPCSpawnData::AddSpawn(4040, 2001, 0, 0, 90);
    JumpPointData::AddJumpPoint(4040, 0, 0, 1, 1);
    JumpPointData::AddJumpPoint(10101, 0, 0, 1, 1);
    MapEditManager::Instance().CleanEmptyMapData();
    EXPECT_EQ(NPCSpawnData::GetSpawnList(4040), nullptr);
    EXPECT_EQ(JumpPointData::GetJumpPointList(4040), nullptr);
    EXPECT_NE(JumpPointData::GetJumpPointList(10101), nullptr);
    // The clean-up writes the collected points too; with none, the list is two brackets around an
    // empty line.
    EXPECT_EQ(readData(PointCollectTool::kClientFile), "[\n\n]");
}

}  // namespace
