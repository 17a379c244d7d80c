/*
 * Checks the tool that places collectable points, grouped by name and scene, and shows a marker
 * for each point of the group and scene on display. GeneratePointCollect chooses the scene and
 * group and rebuilds the markers, so it comes before AddPoint or a click. The points themselves
 * live in the index of QOR_ConfigParser, which the tests read back through pointsOf, while
 * pointGoList holds the markers in the same order. Saving numbers the points afresh and writes a
 * JSON and a Lua file.
 */
#include "tools/PointCollectTool.h"

#include "ToolsFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"

namespace {

class PointCollectToolTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        engine::Input::reset();
        // Markers are parented to this object, so it is created before a test uses the tool.
        thing = engine::GameObject::create("Thing");
    }
    void TearDown() override {
        engine::Input::reset();
        ToolsTest::TearDown();
    }
    static PointCollectTool& tool() { return PointCollectTool::getInstance(); }
    // Returns a reference into the live index. It uses at(), so it throws when the group or the
    // scene has no entry; tests call it only once the entry exists.
    static std::vector<QOR_PointVo>& pointsOf(const std::string& group, int scene) {
        return QOR_ConfigParser::getInstance().GetPointDic().at(group).at(scene);
    }
    // An orthographic camera at z = -100 looking along +z over an 800 x 600 screen (one pixel is
    // 0.01 units, the centre looks at the origin), and a wide box on the "Default" layer.
    void sceneToClickOn() {
        engine::Application::setScreenSize(800, 600);
        auto* eye = engine::GameObject::create("camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0, 0, -100});
        auto* camera = eye->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(3);
        auto* ground = engine::GameObject::create("MapRoot");
        // 800 x 600 pixels at 0.01 units are 8 x 6 units, so the flat box fills the view and a
        // click anywhere on the screen can hit it.
        ground->addComponent<engine::BoxCollider>()->setSize({8, 6, 0});
    }
    static void clickAt(float x, float y, int button) {
        // A click takes two frames, one where the button goes down and one where it comes up, with
        // an update in each. The tool therefore sees both edges, and the button is up again for
        // the next click.
        engine::Input::setMousePosition({x, y});
        engine::Input::pressMouseButton(button);
        tool().Update();
        engine::Input::endFrame();
        engine::Input::releaseMouseButton(button);
        tool().Update();
        engine::Input::endFrame();
    }

    engine::GameObject* thing = nullptr;
};

TEST_F(PointCollectToolTest, AddedPointsGetMarkersOnWholeUnitsUnderThing) {
    tool().GeneratePointCollect(1001, std::string("grass"));
    tool().dir = 90;
    tool().AddPoint(1250, 300, tool().dir);
    ASSERT_EQ(tool().pointGoList.size(), 1u);
    engine::GameObject* marker = tool().pointGoList[0].get();
    EXPECT_EQ(marker->transform()->parent(), thing->transform());
    // Points are stored in hundredths of a unit and the marker drops the fraction: 1250 is 12.5
    // units and the marker stands at 12, while 300 gives 3.
    const engine::Vector3 position = marker->transform()->position();
    EXPECT_FLOAT_EQ(position.x, 12);
    EXPECT_FLOAT_EQ(position.z, 3);
    ASSERT_EQ(pointsOf("grass", 1001).size(), 1u);
    EXPECT_EQ(pointsOf("grass", 1001)[0].dir, 90);
    EXPECT_EQ(pointsOf("grass", 1001)[0].group, "grass");
}

TEST_F(PointCollectToolTest, WithoutSceneOrGroupNothingIsAdded) {
    const struct {
        int scene;
        std::optional<std::string> group;
    } cases[] = {{0, std::string("grass")}, {1001, std::nullopt}, {1001, std::string()}};
    for (const auto& c : cases) {
        tool().Reset();
        tool().GeneratePointCollect(c.scene, c.group);
        tool().AddPoint(1, 2, 0);
        EXPECT_TRUE(tool().pointGoList.empty());
        // The index must stay empty too: a refused point may not leave a group or scene entry
        // behind.
        EXPECT_TRUE(QOR_ConfigParser::getInstance().GetPointDic().empty());
    }
}

TEST_F(PointCollectToolTest, SavesNumberPointsInIndexOrderAndKeepTheIds) {
    // The ids 40 and 7 are deliberately out of order, to show that saving replaces them instead of
    // sorting by them.
    putTable("point_cfg", R"([{"id": 40, "group": "grass", "sceneid": 1001, "px": 1250,
                                "py": 300, "dir": 0},
                               {"id": 7, "group": "rock", "sceneid": 1002, "px": 1, "py": 2,
                                "dir": 3}])");
    tool().GeneratePointCollect(1001, std::string("grass"));
    // The new point joins the grass group, which comes first in the index, so it is written as
    // number 2, ahead of the rock point loaded before it.
    tool().AddPoint(2000, 810, 90);
    tool().SaveToClient();
    tool().SaveToServer();
    EXPECT_EQ(
        readData(PointCollectTool::kClientFile),
        "[\n"
        "\t{\"id\":1,\"group\":\"grass\",\"sceneid\":1001,\"px\":1250,\"py\":300,\"dir\":0},\n"
        "\t{\"id\":2,\"group\":\"grass\",\"sceneid\":1001,\"px\":2000,\"py\":810,\"dir\":90},\n"
        "\t{\"id\":3,\"group\":\"rock\",\"sceneid\":1002,\"px\":1,\"py\":2,\"dir\":3}\n"
        "]");
    EXPECT_EQ(readData(PointCollectTool::kServerFile),
              "return {\n"
              "\t[1] = {id = 1,group = \"grass\",sceneid = 1001,px = 1250,py = 300,dir = 0},\n"
              "\t[2] = {id = 2,group = \"grass\",sceneid = 1001,px = 2000,py = 810,dir = 90},\n"
              "\t[3] = {id = 3,group = \"rock\",sceneid = 1002,px = 1,py = 2,dir = 3},\n"
              "}");
    // The new numbers are also stored in the index, so the rock point that was loaded as 7 now has
    // id 3 in memory.
    EXPECT_EQ(pointsOf("rock", 1002)[0].id, 3);
}

TEST_F(PointCollectToolTest, NoPointsWriteEmptyTables) {
    tool().SaveToClient();
    tool().SaveToServer();
    EXPECT_EQ(readData(PointCollectTool::kClientFile), "[\n\n]");
    EXPECT_EQ(readData(PointCollectTool::kServerFile), "return {\n}");
}

TEST_F(PointCollectToolTest, GroupNamesCannotBreakOutOfTheirStrings) {
    // The name holds quotes, a brace and a final backslash. Unescaped, a quote would end the
    // string early and the backslash would swallow the closing quote.
    const std::string name = "g\"},os.execute(\"rm\")--\\";
    tool().AddGroup(name);
    tool().GeneratePointCollect(5, name);
    tool().AddPoint(100, 100, 0);
    tool().SaveToClient();
    tool().SaveToServer();
    // Parsing the file and getting the original name back checks the JSON escaping without
    // spelling it out.
    const auto json = engine::JsonReader::parse(readData(PointCollectTool::kClientFile));
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)[0]["group"], name);
    // In the Lua text each quote gains a backslash and the final backslash is doubled.
    EXPECT_NE(readData(PointCollectTool::kServerFile)
                  .find("group = \"g\\\"},os.execute(\\\"rm\\\")--\\\\\","),
              std::string::npos);
}

TEST_F(PointCollectToolTest, GroupsAreListedInIndexOrderAndNotAddedTwice) {
    tool().AddGroup("b");
    tool().AddGroup("a");
    tool().AddGroup("b");
    // Groups come out in the order they were first added, not alphabetically, and adding "b" again
    // does not move it.
    EXPECT_EQ(tool().GetPointGroup(), (std::vector<std::string>{"b", "a"}));
    tool().DeleteGroup("b", 0);
    EXPECT_EQ(tool().GetPointGroup(), (std::vector<std::string>{"a"}));
}

TEST_F(PointCollectToolTest, DeletingTheSecondMarkerRemovesTheSecondPoint) {
    tool().GeneratePointCollect(1001, std::string("grass"));
    for (int i = 1; i <= 3; ++i) tool().AddPoint(i * 100, 0, 0);
    // The marker's position in pointGoList tells which point to remove, so both lists must stay in
    // step. Of 100, 200 and 300 the middle one goes, which leaves 300 at index 1.
    tool().DeletePoint(tool().pointGoList[1].get());
    ASSERT_EQ(pointsOf("grass", 1001).size(), 2u);
    EXPECT_EQ(pointsOf("grass", 1001)[1].px, 300);
    EXPECT_EQ(tool().pointGoList.size(), 2u);
}

TEST_F(PointCollectToolTest, ShowingAnotherSceneReplacesTheMarkers) {
    putTable("point_cfg", R"([{"id": 1, "group": "grass", "sceneid": 2, "px": 100, "py": 0},
                               {"id": 2, "group": "grass", "sceneid": 2, "px": 200, "py": 0}])");
    tool().GeneratePointCollect(1, std::string("grass"));
    tool().AddPoint(100, 100, 0);
    tool().GeneratePointCollect(2, std::string("grass"));
    // Scene 2 brings two points of its own. A count of 3 would mean that the marker of scene 1 had
    // been left standing.
    EXPECT_EQ(tool().pointGoList.size(), 2u);
    tool().GeneratePointCollect(3, std::string("grass"));
    // A scene without points in this group clears the markers as well.
    EXPECT_TRUE(tool().pointGoList.empty());
}

TEST_F(PointCollectToolTest, CleanUpDropsUnknownScenesButKeepsTheirGroups) {
    putTable("scenes_cfg", R"({"1001": {"id": 1001}})");
    putTable("point_cfg", R"([{"id": 1, "group": "grass", "sceneid": 1001, "px": 1, "py": 1},
                               {"id": 2, "group": "lost", "sceneid": 9, "px": 2, "py": 2}])");
    tool().CleanEmptySceneData();
    // Scene 9 is not in the table, so its point is removed, but the emptied group can still be
    // chosen afterwards. Only points are written, so its name no longer appears in the file.
    EXPECT_EQ(tool().GetPointGroup(), (std::vector<std::string>{"grass", "lost"}));
    EXPECT_EQ(readData(PointCollectTool::kClientFile).find("lost"), std::string::npos);
}

TEST_F(PointCollectToolTest, ClicksAddSelectAndDeleteOnlyInModeThree) {
    sceneToClickOn();
    tool().GeneratePointCollect(7, std::string("grass"));
    clickAt(550, 300, 0);
    EXPECT_TRUE(tool().pointGoList.empty()) << "mode 0 adds nothing";

    // Mode 3 is the one in which the tool reacts to clicks; the same click in mode 0 left no
    // marker.
    MapEditManager::Instance().curEditorMode = 3;
    clickAt(550, 300, 0);  // world x 1.5 on the ground
    ASSERT_EQ(tool().pointGoList.size(), 1u);
    // Pixel 550 lies 150 pixels right of the centre at 400, which is 1.5 units, stored as 150.
    EXPECT_EQ(pointsOf("grass", 7)[0].px, 150);

    // The marker drops the fraction of 1.5, so the click that selects it goes to pixel 500, not to
    // 550 where the point was placed.
    clickAt(500, 300, 1);  // the marker stands at x 1
    EXPECT_EQ(tool().selectGo, tool().pointGoList[0]);
    engine::Input::pressKey("Delete");
    engine::Input::endFrame();
    engine::Input::releaseKey("Delete");
    // The key went down and came up without an update in between, so it is the release that
    // deletes the selected point.
    tool().Update();
    EXPECT_TRUE(tool().pointGoList.empty());
    // The scene entry stays in the index with an empty list, which is why pointsOf can still be
    // called here.
    EXPECT_TRUE(pointsOf("grass", 7).empty());
    EXPECT_FALSE(tool().selectGo);
}

}  // namespace
