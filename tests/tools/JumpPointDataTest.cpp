/*
 * Pins down the text of the client and server jump point files, the numbering of points, and what
 * loading and clean-up keep. JumpPointData holds its lists in static state: a test fills them by
 * adding points or loading the client file, then saves and compares the text. Calling reset()
 * between a save and a load proves that the data came from the file.
 */
#include "tools/JumpPointData.h"

#include "ToolsFixture.h"

namespace {

class JumpPointDataTest : public ToolsTest {
  protected:
    // Two points share a scene and one stands alone, which shows where numbering restarts. The
    // coordinates have none, one or two decimals, so padding to two is visible.
    static void fillSample() {
        JumpPointData::AddJumpPoint(1001, 12.5f, 3, 14.25f, 5);
        JumpPointData::AddJumpPoint(1001, 20, 8.1f, 22, 9);
        JumpPointData::AddJumpPoint(1002, 1, 2, 3, 4);
    }
};

// Keys restart at 0 in each scene and give positions, not point ids.
constexpr const char* kSampleJson =
    "{\n"
    "\"1001\":{\n"
    "\t\"jump\":{\n"
    "\t\t\"0\":{\"posX\":12.50,\"posY\":3.00,\"targetX\":14.25,\"targetY\":5.00},\n"
    "\t\t\"1\":{\"posX\":20.00,\"posY\":8.10,\"targetX\":22.00,\"targetY\":9.00}\n"
    "\t}\n"
    "},\n"
    "\"1002\":{\n"
    "\t\"jump\":{\n"
    "\t\t\"0\":{\"posX\":1.00,\"posY\":2.00,\"targetX\":3.00,\"targetY\":4.00}\n"
    "\t}\n"
    "}\n"
    "}";

TEST_F(JumpPointDataTest, WritesTheSampleTextsExactly) {
    fillSample();
    JumpPointData::SaveToClient();
    JumpPointData::SaveToServer();
    EXPECT_EQ(readData(JumpPointData::kClientFile), kSampleJson);
    // The server text is one flat Lua list: rows count from 1 across all scenes, and each carries
    // its scene id.
    EXPECT_EQ(readData(JumpPointData::kServerFile),
              "return {\n"
              "\t[1] = {sceneid = 1001,posX = 12.50,posY = 3.00,targetX = 14.25,targetY = 5.00,},\n"
              "\t[2] = {sceneid = 1001,posX = 20.00,posY = 8.10,targetX = 22.00,targetY = 9.00,},\n"
              "\t[3] = {sceneid = 1002,posX = 1.00,posY = 2.00,targetX = 3.00,targetY = 4.00,},\n"
              "}");
}

TEST_F(JumpPointDataTest, ReadingAndSavingAgainGivesTheSameText) {
    writeData(JumpPointData::kClientFile, kSampleJson);
    JumpPointData::LoadFromClient();
    ASSERT_EQ(JumpPointData::GetJumpPointList(1001)->size(), 2u);
    JumpPointData::SaveToClient();
    EXPECT_EQ(readData(JumpPointData::kClientFile), kSampleJson);
}

// The ids run 1 for the drawing point, 2 for a, 3 for b and 4 for c, even though a was removed
// before c was added.
TEST_F(JumpPointDataTest, IdsAreNeverReusedAndPositionsRenumberOnSave) {
    JumpPointData drawing(0, 0, 0, 0);  // the editor's drawing point takes an id too
    auto a = JumpPointData::AddJumpPoint(7, 1, 1, 2, 2);
    auto b = JumpPointData::AddJumpPoint(7, 3, 3, 4, 4);
    EXPECT_EQ(drawing.pointid, 1);
    EXPECT_EQ(a->pointid, 2);
    JumpPointData::RemoveJumpPoint(7, a->pointid);
    auto c = JumpPointData::AddJumpPoint(7, 5, 5, 6, 6);
    EXPECT_EQ(c->pointid, 4);
    // A lookup needs the right scene as well as the id, so b is not found under scene 8.
    EXPECT_EQ(JumpPointData::GetJumpPoint(7, b->pointid), b);
    EXPECT_EQ(JumpPointData::GetJumpPoint(8, b->pointid), nullptr);
    JumpPointData::SaveToClient();
    const std::string text = readData(JumpPointData::kClientFile);
    // With a gone, b and c are saved under 0 and 1, although their ids are 3 and 4.
    EXPECT_NE(text.find("\"0\":{\"posX\":3.00"), std::string::npos);
    EXPECT_NE(text.find("\"1\":{\"posX\":5.00"), std::string::npos);
}

// Removing the last point keeps the scene's entry, so the scene is still written, with an empty
// list.
TEST_F(JumpPointDataTest, AnEmptySceneListLeavesOneEmptyLine) {
    auto point = JumpPointData::AddJumpPoint(5, 1, 1, 1, 1);
    JumpPointData::RemoveJumpPoint(5, point->pointid);
    JumpPointData::SaveToClient();
    EXPECT_EQ(readData(JumpPointData::kClientFile), "{\n\"5\":{\n\t\"jump\":{\n\n\t}\n}\n}");
}

TEST_F(JumpPointDataTest, ExitsReadFromTheFileSurviveASave) {
    // Scene 1002 has an exit but no jump points, so it shows that exits are saved even when the
    // jump list is empty. The quoted name checks escaping in both directions.
    writeData(JumpPointData::kClientFile, R"({
"1001":{"jump":{"0":{"posX":1.00,"posY":2.00,"targetX":3.00,"targetY":4.00}},
        "exits":[{"posX":10,"posY":20,"targetX":30,"targetY":40,"name":"gate \"A\"","id":77}]},
"1002":{"jump":{},"exits":[{"posX":1,"posY":2,"targetX":3,"targetY":4,"name":"b","id":5}]}
})");
    JumpPointData::LoadFromClient();
    const auto exit = JumpPointData::GetExit(1001, 77);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->name, "gate \"A\"");
    EXPECT_FLOAT_EQ(exit->targetY, 40);

    JumpPointData::SaveToClient();
    JumpPointData::reset();
    JumpPointData::LoadFromClient();
    ASSERT_NE(JumpPointData::GetExit(1001, 77), nullptr);
    EXPECT_EQ(JumpPointData::GetExit(1001, 77)->name, "gate \"A\"");
    ASSERT_NE(JumpPointData::GetExit(1002, 5), nullptr);
    EXPECT_EQ(JumpPointData::GetJumpPointList(1001)->size(), 1u);
}

TEST_F(JumpPointDataTest, UnreadableFilesLeaveTheStoreAsItWas) {
    // In the fifth text the bad value comes in scene 2, after scene 1. Both lists must still end
    // up empty, so scenes ahead of a bad one are not kept.
    const char* cases[] = {
        "{broken",
        "[1, 2]",
        R"({"abc":{"jump":{}}})",
        R"({"1":{"nojump":{}}})",
        R"({"1":{"jump":{"0":{"posX":1}}},"2":{"jump":{"0":{"posX":"far"}}}})",
        R"({"1":{"jump":{},"exits":[{"posX":1.5}]}})",
    };
    for (const char* text : cases) {
        JumpPointData::reset();
        writeData(JumpPointData::kClientFile, text);
        JumpPointData::LoadFromClient();
        EXPECT_TRUE(JumpPointData::jumppointlist.empty()) << text;
        EXPECT_TRUE(JumpPointData::exitlist.empty()) << text;
    }
}

TEST_F(JumpPointDataTest, CleanUpDropsUnknownScenesFromBothFilesAndKeepsTheirExitsInMemory) {
    // Only 1001 is a known scene, so 1002 is the one to be dropped.
    putTable("scenes_cfg", R"({"1001": {"id": 1001}})");
    fillSample();
    JumpPointData::AddExit(1002, 1, 1, 1, 1);
    // Rewrites both files itself; no separate save is needed before reading them.
    JumpPointData::CleanEmptySceneData();
    EXPECT_EQ(JumpPointData::GetJumpPointList(1002), nullptr);
    EXPECT_NE(JumpPointData::GetExitList(1002), nullptr);
    EXPECT_EQ(readData(JumpPointData::kClientFile).find("1002"), std::string::npos);
    EXPECT_EQ(readData(JumpPointData::kServerFile).find("1002"), std::string::npos);
}

}  // namespace
