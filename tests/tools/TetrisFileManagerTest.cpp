/*
 * Checks the saved editor JSON and the two Lua tables byte for byte, reads the JSON back, and
 * loads odd or broken files. The save methods take no arguments and write the levels held by the
 * model, so a test first fills those levels through LoadFileCfg or the Save...ToDup calls.
 * SaveToClient writes the editor file; the tests that read Lua text call both save methods first.
 */
#include "tools/TetrisFileManager.h"

#include "TetrisFixture.h"
#include "engine/lua/LuaState.h"

#include <luajit-2.1/lua.hpp>

namespace {

class TetrisFileManagerTest : public TetrisTest {
  protected:
    void SetUp() override {
        TetrisTest::SetUp();
        std::filesystem::create_directories(data_.path() /
                                            "Assets/GameAssets/Lua/public/client/config");
    }
    // The sample level: t12 as piece 0 at (4, 0), t1 as piece 1 at (6, 1).
    void sampleLevel() {
        // Selecting a level resets the working pieces, so it has to come before the placing. The
        // two saves come last, because the files are written from the level and not from the
        // working grid.
        model->LoadFileCfg();
        model->SetCurDup(0);
        placed(TetrisType::t12, 4, 0);
        placed(TetrisType::t1, 6, 1);
        model->SaveMapListToDup();
        model->SaveCellListToDup();
    }
};

// All numbers here are zero-based: t1 at column 6, row 1 has map index 1 * 15 + 6 = 21. Spaces and
// line breaks count, since the text is compared whole.
constexpr const char* kSampleEditor =
    "[\n"
    "{\"id\":0 , \n"
    "\"tetris_cell\": [\n"
    "{\"id\":0,\"tetristype\":\"t12\",\"curfirstiteminmapindex\":4,\"curfirstiteminmapxy\":[4,0],"
    "\"itemlist\": [ { \"x\":0, \"y\":0, \"index\":0, \"mapindex\":4}, { \"x\":1, \"y\":0, "
    "\"index\":1, \"mapindex\":5}]},\n"
    "{\"id\":1,\"tetristype\":\"t1\",\"curfirstiteminmapindex\":21,\"curfirstiteminmapxy\":[6,1],"
    "\"itemlist\": [ { \"x\":0, \"y\":0, \"index\":0, \"mapindex\":21}]}\n"
    "],\n"
    "\"map_cell\": [\n"
    "{\"index\":4, \"x\":4, \"y\":0, \"state\":1, \"cellid\":0, \"cellindex\":0},\n"
    "{\"index\":5, \"x\":5, \"y\":0, \"state\":1, \"cellid\":0, \"cellindex\":1},\n"
    "{\"index\":21, \"x\":6, \"y\":1, \"state\":1, \"cellid\":1, \"cellindex\":0}\n"
    "]\n"
    "}\n"
    "]";

// The Lua table is one-based. Each map cell is column, row and piece id, each plus one: (6, 1) of
// piece 1 becomes {7,2,2}. Level 0 gets the key 1.
constexpr const char* kSampleLua =
    "return {\n"
    "\t[1] = {tetris_cell = {\"t12\" , \"t1\" , },\n"
    "map_cell = {{5,1,1} , {6,1,1} , {7,2,2} , },\n"
    "},\n"
    "}";

TEST_F(TetrisFileManagerTest, WritesTheSampleTextsExactly) {
    sampleLevel();
    ASSERT_TRUE(TetrisFileManager::SaveToClient());
    ASSERT_TRUE(TetrisFileManager::SaveToServer());
    EXPECT_EQ(readData(TetrisFileManager::kEditorFile), kSampleEditor);
    EXPECT_EQ(readData(TetrisFileManager::kServerLua), kSampleLua);
    EXPECT_EQ(readData(TetrisFileManager::kClientLua), kSampleLua);
}

TEST_F(TetrisFileManagerTest, ReadingTheSampleAndSavingAgainIsByteForByte) {
    writeData(TetrisFileManager::kEditorFile, kSampleEditor);
    model->LoadFileCfg();
    ASSERT_EQ(model->m_TetrisDupList.size(), 1u);
    const TetrisDup& level = *model->m_TetrisDupList[0];
    ASSERT_EQ(level.TetrisCellList.size(), 2u);
    // The kind name read from the file is resolved to the model's own pattern object, not to a
    // second one with equal contents.
    EXPECT_EQ(level.TetrisCellList[0]->m_Cfg, model->GetCellCfgByType(TetrisType::t12));
    EXPECT_EQ(level.TetrisCellList[0]->m_ItemList[1].MapIndex, 5);
    EXPECT_EQ(level.TetrisMapList.size(), 3u);
    // No level is selected and nothing is placed in between, so the loaded level alone must hold
    // everything that is written.
    TetrisFileManager::SaveToClient();
    EXPECT_EQ(readData(TetrisFileManager::kEditorFile), kSampleEditor);
}

TEST_F(TetrisFileManagerTest, EmptyListsAndLevels) {
    model->m_TetrisDupList.clear();
    TetrisFileManager::SaveToClient();
    TetrisFileManager::SaveToServer();
    EXPECT_EQ(readData(TetrisFileManager::kEditorFile), "[\n]");
    EXPECT_EQ(readData(TetrisFileManager::kServerLua), "return {\n}");
    model->LoadFileCfg();
    model->SetTotalLv(2);
    TetrisFileManager::SaveToClient();
    // A level without pieces or covered cells writes only its id; both list keys are left out.
    EXPECT_EQ(readData(TetrisFileManager::kEditorFile), "[\n{\"id\":0\n},\n{\"id\":1\n}\n]");
}

TEST_F(TetrisFileManagerTest, PiecesNeverLaidOutHaveNoMapCells) {
    model->LoadFileCfg();
    model->SetCurDup(0);
    model->SelectedCellList = {model->tetrisList[1]};
    model->RandomCell(2);
    // Only the pieces are saved, none of them placed. The editor file then drops the map_cell key,
    // while the Lua table keeps it with an empty list.
    model->SaveCellListToDup();
    TetrisFileManager::SaveToClient();
    TetrisFileManager::SaveToServer();
    EXPECT_EQ(readData(TetrisFileManager::kEditorFile).find("map_cell"), std::string::npos);
    EXPECT_NE(readData(TetrisFileManager::kServerLua).find("map_cell = {},"), std::string::npos);
}

TEST_F(TetrisFileManagerTest, UnknownKindsKeepTheNameRead) {
    writeData(TetrisFileManager::kEditorFile,
              R"([{"id":0,"tetris_cell":[{"id":0,"tetristype":"t999","curfirstiteminmapindex":3,
                   "curfirstiteminmapxy":[3,0],"itemlist":[{"x":0,"y":0,"index":0,"mapindex":3}]}]}])");
    model->LoadFileCfg();
    const auto& cell = model->m_TetrisDupList[0]->TetrisCellList[0];
    // No pattern matches t999, so the pointer is null, and the savers must take the name from the
    // text read and not from the pattern.
    EXPECT_EQ(cell->m_Cfg, nullptr);
    TetrisFileManager::SaveToClient();
    TetrisFileManager::SaveToServer();
    EXPECT_NE(readData(TetrisFileManager::kEditorFile).find("\"tetristype\":\"t999\""),
              std::string::npos);
    EXPECT_NE(readData(TetrisFileManager::kServerLua).find("\"t999\" , "), std::string::npos);
}

// A kind name read from the file is outside input: both files written from it read back to the
// same name, and the Lua table carries it as a string, never as code.
TEST_F(TetrisFileManagerTest, KindNamesReadBackFromBothFiles) {
    // Each name aims at one way to break the text: a quote that would end the string, a backslash
    // before the closing quote, line breaks, control characters, and Lua's long bracket and
    // comment marks. The name with a zero byte needs its length, 3 + 1 + 4 = 8, or it would end at
    // the zero.
    const std::string names[] = {"t1\" , os.exit(1) , \"",    "back\\slash\\", "line\nbreak\r\t",
                                 std::string("nul\0byte", 8), "\x01\x1f\x7f",  "方块 ]] --"};
    for (const std::string& name : names) {
        engine::Json file = engine::Json::array();
        file.push_back({{"id", 0},
                        {"tetris_cell",
                         {{{"id", 0},
                           {"tetristype", name},
                           {"curfirstiteminmapindex", 3},
                           {"curfirstiteminmapxy", {3, 0}},
                           {"itemlist", {{{"x", 0}, {"y", 0}, {"index", 0}, {"mapindex", 3}}}}}}}});
        writeData(TetrisFileManager::kEditorFile, file.dump());
        model->LoadFileCfg();
        ASSERT_TRUE(TetrisFileManager::SaveToClient()) << name;
        ASSERT_TRUE(TetrisFileManager::SaveToServer()) << name;

        // This load reads the file just written by SaveToClient, so the name has gone through one
        // write and a second read.
        model->LoadFileCfg();
        ASSERT_EQ(model->m_TetrisDupList.size(), 1u) << name;
        ASSERT_EQ(model->m_TetrisDupList[0]->TetrisCellList.size(), 1u) << name;
        EXPECT_EQ(model->m_TetrisDupList[0]->TetrisCellList[0]->kindName, name);

        engine::LuaState lua;
        // The file text is handed over as a global and compiled by loadstring, so it needs no
        // quoting inside the test script.
        lua.push(engine::Value(readData(TetrisFileManager::kClientLua)));
        lua_setglobal(lua.native(), "text");
        std::vector<engine::Value> kind = lua.doString(
            "local cfg = assert(loadstring(text))() return cfg[1].tetris_cell[1], "
            "#cfg[1].tetris_cell");
        ASSERT_EQ(kind.size(), 2u) << name;
        EXPECT_EQ(kind[0].asText(), name);
        // A name that escaped from its quotes would add entries to the list, so the count must
        // stay 1.
        EXPECT_EQ(kind[1].asInt(), 1) << name;
    }
}

TEST_F(TetrisFileManagerTest, UnreadableFilesGiveOneEmptyLevel) {
    // In order: text that is not JSON, an object where a list is expected, a piece without its
    // position and item list, and an id of the wrong type. A piece that is only partly readable
    // must not leave a half-filled level behind.
    const char* cases[] = {
        "{not json",
        R"({"id":0})",
        R"([{"id":0,"tetris_cell":[{"id":0,"tetristype":"t1","curfirstiteminmapindex":0}]}])",
        R"([{"id":"zero"}])",
    };
    for (const char* text : cases) {
        writeData(TetrisFileManager::kEditorFile, text);
        model->LoadFileCfg();
        ASSERT_EQ(model->m_TetrisDupList.size(), 1u) << text;
        EXPECT_TRUE(model->m_TetrisDupList[0]->TetrisCellList.empty()) << text;
    }
}

}  // namespace
