/*
 * Drives the map editor with simulated mouse, wheel and key input and checks what that does to the
 * camera, the jump points and the position readout. Map positions go through over(x, z), which
 * yields the mouse position above a map point, so the expectations can be written in world units.
 * Input state carries over from call to call, so the order of press, update, release and frame end
 * matters within a test. The last test calls the help renderer directly and inspects the draw
 * commands it leaves in the pass.
 */
#include "ToolsFixture.h"
#include "core/TimeManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "tools/EditHelpRender.h"
#include "world/CameraControl.h"
#include "world/MapData.h"

#include "EditorSceneFixture.h"
#include "tools/EditHelpRender.h"
#include "world/CameraControl.h"

namespace {

class MapEditorStepTest : public EditorSceneTest {};

TEST_F(MapEditorStepTest, ThePickFollowsTheMouseAndFeedsTheReadout) {
    auto* readout = engine::GameObject::create("UIRoot");
    auto* label = engine::GameObject::create("MapPos");
    label->transform()->setParent(readout->transform(), false);
    auto* text = label->addComponent<engine::Text>();
    engine::Input::setMousePosition(over(1.5f, 2));
    const auto hit = editor().mapPick();
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->x, 1.5f, 1e-3);
    EXPECT_NEAR(hit->z, 2, 1e-3);
    EXPECT_NEAR(editor().mapPenObject->transform()->localPosition().x, 1.5f, 1e-3);
    // World units show as hundredths, so 1.5 and 2 become 150 and 200. The cell in brackets
    // follows from a cell side of 0.3 with the fraction dropped: 1.5 / 0.3 = 5, and 2 / 0.3 = 6.67
    // gives 6.
    EXPECT_EQ(text->text(), "150,200(5,6)\n  MapSize:1200,1200");
    engine::Input::setMousePosition(over(-50, 2));
    EXPECT_FALSE(editor().mapPick()) << "off the map";
}

TEST_F(MapEditorStepTest, TheWheelZoomsWithinItsLimits) {
    const struct {
        float scroll;
        float size;
    } cases[] = {{1, 2.7f}, {100, 1}, {-100, 18}, {-1, 18}};
    for (const auto& c : cases) {
        engine::Input::scroll(c.scroll);
        editor().Update();
        engine::Input::endFrame();
        EXPECT_FLOAT_EQ(camera->orthographicSize(), c.size) << c.scroll;
    }
}

TEST_F(MapEditorStepTest, TheMiddleButtonDragsTheMapFurtherWhenZoomedOut) {
    engine::GameObject::create("Main");
    CameraControl* control = CameraControl::Instance();
    ASSERT_NE(control, nullptr);
    control->camPos = {5, 5};
    press(2, {400, 300});
    EXPECT_TRUE(editor().midMouseDown);
    engine::Input::setMousePosition({500, 340});
    editor().Update();
    // The target is camPos shifted by size * pixels * 0.0025, with opposite signs on the two axes:
    // 5 - 0.75 = 4.25 for x and 5 + 0.3 = 5.3 for y.
    EXPECT_NEAR(control->targetPos.x, 5 - 3 * 100 * 0.0025f, 1e-4);
    EXPECT_NEAR(control->targetPos.y, 5 + 3 * 40 * 0.0025f, 1e-4);
    release(2, {500, 340});
    EXPECT_FALSE(editor().midMouseDown);
    camera->setOrthographicSize(6);
    // Starting again from the same camPos makes the drags comparable: at size 6 the same 100
    // pixels shift x by 1.5 instead of 0.75.
    control->camPos = {5, 5};
    press(2, {400, 300});
    engine::Input::setMousePosition({500, 300});
    editor().Update();
    EXPECT_NEAR(control->targetPos.x, 5 - 6 * 100 * 0.0025f, 1e-4);
    release(2, {500, 300});
}

TEST_F(MapEditorStepTest, JumpPointsAreDrawnPickedRedrawnAndDeleted) {
    editor().curEditorMode = 2;
    press(0, over(1, 1));
    release(0, over(3, 4));
    ASSERT_EQ(jumps().size(), 1u);
    EXPECT_NEAR(jumps()[0]->posX, 1, 1e-3);
    EXPECT_NEAR(jumps()[0]->targetY, 4, 1e-3);

    press(0, over(2, 2));
    release(0, over(-40, 0));  // released off the map: nothing yet
    EXPECT_EQ(jumps().size(), 1u);
    press(0, over(-40, 0));  // pressed off the map: the last source stays
    release(0, over(6, 6));
    ASSERT_EQ(jumps().size(), 2u);
    // The source pressed at (2, 2) outlived both the release and the press off the map, so this
    // point runs from (2, 2) to (6, 6).
    EXPECT_NEAR(jumps()[1]->posX, 2, 1e-3);

    // The click is 0.4 from the target (3, 4), inside the pick distance of 0.5.
    press(2, over(3.4f, 4));
    release(2, over(3.4f, 4));  // near the first one's target
    EXPECT_EQ(editor().selected_jumppoint, jumps()[0]);
    press(0, over(7, 7));
    release(0, over(8, 8));
    EXPECT_EQ(jumps().size(), 2u) << "a picked point is redrawn, not added";
    EXPECT_NEAR(jumps()[0]->posX, 7, 1e-3);

    press(2, over(8.5f, 8));
    release(2, over(8.5f, 8));  // exactly 0.5 away: not picked
    // A middle click that finds no point also drops the earlier selection.
    EXPECT_EQ(editor().selected_jumppoint, nullptr);
    press(2, over(8, 8.2f));
    release(2, over(8, 8.2f));
    // No update runs while the key is down, so the deletion has to come from the update that sees
    // the release.
    engine::Input::pressKey("Delete");
    engine::Input::endFrame();
    engine::Input::releaseKey("Delete");
    editor().Update();
    EXPECT_EQ(jumps().size(), 1u);
    EXPECT_EQ(editor().selected_jumppoint, nullptr);
}

TEST_F(MapEditorStepTest, HelpLinesShowJumpPointsInModeTwoOnly) {
    JumpPointData::AddJumpPoint(1001, 1, 1, 2, 2);
    auto picked = JumpPointData::AddJumpPoint(1001, 3, 3, 4, 4);
    editor().selected_jumppoint = picked;
    auto* help = camera->gameObject()->addComponent<EditHelpRender>();
    engine::CameraPass pass;
    help->OnPostRender(*camera, pass);
    // Without a material nothing may be drawn either: the pass is not cleared before the next
    // call, so stray commands would upset the exact count below.
    EXPECT_TRUE(logged("Please Assign a material on the inspector"));

    help->mat = engine::Material::fromShader("Unlit/Color");
    editor().curEditorMode = 2;
    help->OnPostRender(*camera, pass);
    const std::size_t skillLines = TimeManager::Instance().DrawSkillArea().size();
    ASSERT_EQ(pass.commands.size(), 2u + skillLines);
    // Jump point lines come before the skill area lines, in the order the points were added, with
    // the selected one in red.
    EXPECT_EQ(pass.commands[0].color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(pass.commands[1].color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(pass.commands[0].kind, engine::DrawKind::Line);
    pass.commands.clear();
    editor().curEditorMode = 0;
    help->OnPostRender(*camera, pass);
    EXPECT_EQ(pass.commands.size(), skillLines) << "skill areas show in every mode";
}

}  // namespace
