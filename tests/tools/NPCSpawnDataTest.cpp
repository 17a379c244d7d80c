/*
 * Checks the store of monster and NPC spawns, kept by scene, together with the JSON files it can
 * load again and the Lua files it writes beside them. Tests add spawns through the static
 * functions, save them and compare the file text exactly, so a change in number format, row order
 * or commas shows up here. The store and its id counter are static, so a test that wants to load
 * into an empty store calls reset first. Clean-up and point queries also depend on config tables,
 * which the tests supply with putTable.
 */
#include "tools/NPCSpawnData.h"

#include "ToolsFixture.h"

namespace {

class NPCSpawnDataTest : public ToolsTest {};

TEST_F(NPCSpawnDataTest, EmptyStoreWritesEmptyFiles) {
    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveNPCToClient();
    NPCSpawnData::SaveToServer();
    NPCSpawnData::SaveNPCToServer();
    // An empty JSON list still has its blank line between the brackets, while the Lua table goes
    // straight from the opening to the closing line.
    EXPECT_EQ(readData(NPCSpawnData::kMonsterJson), "[\n\n]");
    EXPECT_EQ(readData(NPCSpawnData::kNpcJson), "[\n\n]");
    EXPECT_EQ(readData(NPCSpawnData::kMonsterLua), "return {\n}");
    EXPECT_EQ(readData(NPCSpawnData::kNpcLua), "return {\n}");
}

TEST_F(NPCSpawnDataTest, FilesHaveTheirExactLayout) {
    NPCSpawnData::AddSpawn(1001, 2001, 1400.5f, 3.456f, 90);
    NPCSpawnData::AddSpawn(1001, 2002, 12, 7, 180);
    // 100000 is the boundary value: its JSON row is that of an ordinary NPC, without target or
    // name, yet it is left out of the Lua file, which takes only higher ids.
    NPCSpawnData::AddNPCSpawn(1001, 100000, 1, 2, 90, "edge");
    NPCSpawnData::AddNPCSpawn(1001, 100005, 5, 6, 90, "smith");
    // A low prototype id marks an exit. Its JSON row gains the target and the name, and the quotes
    // in the name have to be escaped.
    auto exit = NPCSpawnData::AddNPCSpawn(1002, 1003, 7, 8, 0, "to \"town\"");
    exit->targetX = 14.25f;
    exit->targetY = 5;

    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveNPCToClient();
    NPCSpawnData::SaveToServer();
    NPCSpawnData::SaveNPCToServer();
    // Coordinates are written with two decimals and rounded, so 3.456 becomes 3.46. Rows are
    // separated by commas here, whereas the Lua rows below each end with one.
    EXPECT_EQ(readData(NPCSpawnData::kMonsterJson),
              "[\n"
              "\t{\"sceneid\":1001,\"protoid\":2001,\"px\":1400.50,\"py\":3.46,\"dir\":90},\n"
              "\t{\"sceneid\":1001,\"protoid\":2002,\"px\":12.00,\"py\":7.00,\"dir\":180}\n"
              "]");
    EXPECT_EQ(readData(NPCSpawnData::kNpcJson),
              "[\n"
              "\t{\"sceneid\":1001,\"protoid\":100000,\"px\":1.00,\"py\":2.00,\"dir\":90},\n"
              "\t{\"sceneid\":1001,\"protoid\":100005,\"px\":5.00,\"py\":6.00,\"dir\":90},\n"
              "\t{\"sceneid\":1002,\"protoid\":1003,\"px\":7.00,\"py\":8.00,\"dir\":0,"
              "\"targetX\":14.25,\"targetY\":5.00,\"name\":\"to \\\"town\\\"\"}\n"
              "]");
    EXPECT_EQ(readData(NPCSpawnData::kMonsterLua),
              "return {\n"
              "\t[1] = {sceneid = 1001,protoid = 2001,px = 1400.50,py = 3.46,dir = 90},\n"
              "\t[2] = {sceneid = 1001,protoid = 2002,px = 12.00,py = 7.00,dir = 180},\n"
              "}");
    // Only NPCs above 100000: neither the exit nor the NPC of exactly 100000.
    EXPECT_EQ(readData(NPCSpawnData::kNpcLua),
              "return {\n"
              "\t[1] = {sceneid = 1001,protoid = 100005,px = 5.00,py = 6.00,},\n"
              "}");
}

TEST_F(NPCSpawnDataTest, NpcOfAPlacedPrototypeMovesAndTheCounterStillAdvances) {
    auto first = NPCSpawnData::AddNPCSpawn(10, 100007, 1, 1, 90, "guard");
    EXPECT_EQ(NPCSpawnData::globalguid, 1u);
    auto again = NPCSpawnData::AddNPCSpawn(10, 100007, 4, 5, 180, "other");
    // Adding the same prototype to the same scene returns the existing spawn. Position and
    // direction are overwritten, but the first name is kept.
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->name, "guard");
    EXPECT_FLOAT_EQ(again->px, 4);
    EXPECT_EQ(again->dir, 180);
    EXPECT_EQ(NPCSpawnData::GetNPCSpawnList(10)->size(), 1u);
    auto monster = NPCSpawnData::AddSpawn(10, 2001, 0, 0, 90);
    // Monsters draw their ids from the counter that NPC placements also advance, so the first
    // monster here does not start at 1.
    EXPECT_EQ(monster->spawnid, 2u);
}

TEST_F(NPCSpawnDataTest, QueriesAndRemovalByScene) {
    auto a = NPCSpawnData::AddSpawn(10, 2001, 0, 0, 90);
    auto b = NPCSpawnData::AddSpawn(10, 2001, 1, 1, 90);
    EXPECT_EQ(NPCSpawnData::GetSpawn(10, b->spawnid), b);
    // A spawn is found only through its own scene. For a scene without spawns the list query gives
    // null rather than an empty list, so callers must check before dereferencing.
    EXPECT_EQ(NPCSpawnData::GetSpawn(11, b->spawnid), nullptr);
    EXPECT_EQ(NPCSpawnData::GetSpawnList(11), nullptr);
    NPCSpawnData::RemoveSpawn(10, a->spawnid);
    // Removing an unknown id, or removing from an unknown scene, does nothing.
    NPCSpawnData::RemoveSpawn(10, 999);
    NPCSpawnData::RemoveNPCSpawn(12, 1);
    ASSERT_EQ(NPCSpawnData::GetSpawnList(10)->size(), 1u);
    EXPECT_EQ(NPCSpawnData::GetSpawnList(10)->front(), b);
}

TEST_F(NPCSpawnDataTest, SaveAndLoadKeepsEverySpawnAndRenumbersMonsters) {
    // Scene 20 is added before scene 10 to show that the files keep the order of insertion and do
    // not sort by scene. The coordinates have at most two decimals, so the text form loses
    // nothing.
    NPCSpawnData::AddSpawn(20, 2001, 1.25f, 2, 90);
    NPCSpawnData::AddSpawn(10, 2002, 3, 4, 45);
    auto exit = NPCSpawnData::AddNPCSpawn(10, 30, 5, 6, 0, "gate");
    exit->targetX = 7;
    exit->targetY = 8.5f;
    NPCSpawnData::AddNPCSpawn(10, 100001, 9, 10, 90, "npc");
    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveNPCToClient();
    // The text is copied before the store is reset, so that the second save at the end can be
    // compared with the first byte for byte.
    const std::string monsters = readData(NPCSpawnData::kMonsterJson);
    const std::string npcs = readData(NPCSpawnData::kNpcJson);

    NPCSpawnData::reset();
    NPCSpawnData::LoadSpawnFromClient();
    ASSERT_NE(NPCSpawnData::GetSpawnList(20), nullptr);
    // Ids are not part of the monster file. Loading hands them out again in file order, so scene
    // 20 gets 1 and scene 10 gets 2.
    EXPECT_EQ(NPCSpawnData::GetSpawnList(20)->front()->spawnid, 1u);
    EXPECT_EQ(NPCSpawnData::GetSpawnList(10)->front()->spawnid, 2u);
    // NPCs and exits are looked up by prototype id, which is in the file, so their keys survive
    // loading.
    const auto loadedExit = NPCSpawnData::GetNPCSpawn(10, 30);
    ASSERT_NE(loadedExit, nullptr);
    EXPECT_FLOAT_EQ(loadedExit->targetY, 8.5f);
    EXPECT_EQ(loadedExit->name, "gate");
    // The NPC row carries no name: it comes back empty.
    EXPECT_EQ(NPCSpawnData::GetNPCSpawn(10, 100001)->name, "");

    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveNPCToClient();
    EXPECT_EQ(readData(NPCSpawnData::kMonsterJson), monsters);
    EXPECT_EQ(readData(NPCSpawnData::kNpcJson), npcs);
}

TEST_F(NPCSpawnDataTest, UnreadableFilesAddNothing) {
    const struct {
        // The second text is valid JSON but an object instead of a list. In the third the first
        // row is fine and the second has a string as scene id, and still neither row may be added.
        const char* text;
    } cases[] = {{"not json"}, {R"({"sceneid": 1})"}, {R"([{"sceneid": 1, "protoid": 2},
                                                           {"sceneid": "x", "protoid": 3}])"}};
    for (const auto& c : cases) {
        NPCSpawnData::reset();
        writeData(NPCSpawnData::kMonsterJson, c.text);
        NPCSpawnData::LoadSpawnFromClient();
        EXPECT_TRUE(NPCSpawnData::monsterspawnlist.empty()) << c.text;
        // A rejected file must not use up ids either, so the counter stays at 0.
        EXPECT_EQ(NPCSpawnData::globalguid, 0u) << c.text;
    }
}

TEST_F(NPCSpawnDataTest, CleanUpDropsUnknownScenesAndExitsThenWritesAllFiles) {
    putTable("scenes_cfg", R"({"10": {"id": 10}, "11": {"id": 11}})");
    NPCSpawnData::AddSpawn(10, 2001, 0, 0, 90);
    NPCSpawnData::AddSpawn(99, 2001, 0, 0, 90);
    // For an exit the prototype id is also the scene it leads to. Scene 11 is in the table, so
    // this exit stays, while the one to 98 goes although it stands in a known scene.
    NPCSpawnData::AddNPCSpawn(10, 11, 0, 0, 0, "known exit");
    NPCSpawnData::AddNPCSpawn(10, 98, 0, 0, 0, "lost exit");
    NPCSpawnData::AddNPCSpawn(10, 100001, 0, 0, 90, "npc");
    NPCSpawnData::AddNPCSpawn(97, 100001, 0, 0, 90, "npc");
    NPCSpawnData::CleanEmptySceneData();

    EXPECT_EQ(NPCSpawnData::GetSpawnList(99), nullptr);
    EXPECT_EQ(NPCSpawnData::GetNPCSpawnList(97), nullptr);
    // What remains is the exit to 11 and the NPC 100001, whose high id is not taken for a scene.
    ASSERT_EQ(NPCSpawnData::GetNPCSpawnList(10)->size(), 2u);
    EXPECT_EQ(NPCSpawnData::GetNPCSpawn(10, 98), nullptr);
    // No save was called in this test, so these files come from the clean-up itself.
    EXPECT_NE(readData(NPCSpawnData::kMonsterLua).find("sceneid = 10,"), std::string::npos);
    EXPECT_EQ(readData(NPCSpawnData::kNpcJson).find("lost exit"), std::string::npos);
}

TEST_F(NPCSpawnDataTest, CleanUpWithoutSceneTableChangesNothing) {
    NPCSpawnData::AddSpawn(99, 2001, 0, 0, 90);
    NPCSpawnData::CleanEmptySceneData();
    // With no scene table every scene would look unknown. The clean-up therefore logs the table's
    // name and leaves both the store and the files alone.
    EXPECT_NE(NPCSpawnData::GetSpawnList(99), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dataPath(std::string(NPCSpawnData::kMonsterJson))));
    EXPECT_TRUE(logged("scenes_cfg"));
}

TEST_F(NPCSpawnDataTest, PointSpawnListComesFromThePointIndex) {
    putTable("point_cfg", R"([{"id": 1, "group": "grass", "sceneid": 5, "px": 10, "py": 20}])");
    ASSERT_NE(NPCSpawnData::GetPointSpawnList("grass", 5), nullptr);
    EXPECT_EQ(NPCSpawnData::GetPointSpawnList("grass", 5)->front().px, 10);
    // Both group and scene have to match; a miss on either gives null.
    EXPECT_EQ(NPCSpawnData::GetPointSpawnList("grass", 6), nullptr);
    EXPECT_EQ(NPCSpawnData::GetPointSpawnList("sand", 5), nullptr);
}

}  // namespace
