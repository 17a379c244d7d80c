/*
 * Feeds pointer events straight into JoyStick's handlers, and keys through the simulated input,
 * then checks the pad, the knob, the direction arrow and the static StickPos. The fixture builds
 * the named child objects before adding the component and counts ON_WORLD_REMOVE messages in
 * `removes`. Pointer tests follow the order down, drag, up, sharing one event data object whose
 * position each helper rewrites. Key steering depends on frames instead and gives way while a
 * pointer holds the area.
 */
#include "ui/JoyStick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "support/UiFixture.h"

// A joystick centred on the 800 x 600 overlay: an area of 400 x 300, a pad of 120 (half 60) and a
// knob of 40 (half 20), so the knob may travel 40 from the pad's centre.
class JoyStickTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        GlobalVar::reset();
        MsgUtil::reset();
        engine::Input::reset();
        // StickPos is static, so a value left by an earlier test would otherwise be read here.
        JoyStick::StickPos = {};
        root = add<engine::GameObject>("JoyStick", {0, 0, 400, 300});
        auto* area = add<engine::GameObject>("Area", {0, 0, 400, 300}, root);
        // The offset (-100, -50) is the pad's resting place, to which a release must bring it
        // back.
        auto* pad = add<engine::GameObject>("LunPan", {-100, -50, 120, 120}, area);
        add<engine::GameObject>("Stick", {0, 0, 40, 40}, pad);
        add<engine::GameObject>("Direction", {0, 0, 10, 30}, pad);
        stick = root->addComponent<JoyStick>();
        MsgUtil::addEventListener("ON_WORLD_REMOVE", MsgUtil::funcDelegate::withKey(
                                                         engine::DelegateKey::named(this, "remove"),
                                                         [this](const std::any&) { ++removes; }));
    }
    void TearDown() override {
        engine::Input::reset();
        MsgUtil::reset();
        UiTest::TearDown();
    }
    // Screen points: the area's centre is the screen's centre.
    static engine::Vector2 at(float x, float y) { return {400 + x, 300 + y}; }
    void down(engine::Vector2 screen) {
        data.position = screen;
        stick->onMouseDownArea({std::any(root), std::any(&data)});
    }
    void drag(engine::Vector2 screen) {
        data.position = screen;
        // The drag handler takes the event data first and the object second, the reverse of the
        // down and up handlers.
        stick->onMouseDragLunPan({std::any(&data), std::any(root)});
    }
    void up() { stick->onMouseUpArea({std::any(root), std::any(&data)}); }
    engine::Vector3 padAt() const { return stick->rtLunPan->transform()->localPosition(); }
    engine::Vector3 knobAt() const { return stick->rtStick->transform()->localPosition(); }
    float arrowAngle() const {
        float z = stick->rtDirectobj->transform()->localEulerAngles().z;
        // Euler angles are read as 0 to 360; this maps them to signed ones, so 315 becomes -45.
        return z > 180 ? z - 360 : z;
    }

    engine::GameObject* root = nullptr;
    JoyStick* stick = nullptr;
    engine::PointerEventData data;
    int removes = 0;
};

TEST_F(JoyStickTest, APressMovesThePadUnderTheFingerAndNearAnEdgeTheKnobLeans) {
    EXPECT_TRUE(GlobalVar::isJoyStickAvailable);
    EXPECT_FLOAT_EQ(stick->stickRadium, 40);
    down(at(30, -20));
    EXPECT_TRUE(stick->isMouseDrag);
    EXPECT_FLOAT_EQ(padAt().x, 30);
    EXPECT_FLOAT_EQ(padAt().y, -20);
    // The whole pad fits around this point, so its centre goes right under the finger, the knob
    // has no offset and no message is sent.
    EXPECT_EQ(knobAt(), (engine::Vector3{0, 0, 0}));
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{0, 0}));
    EXPECT_EQ(removes, 0);

    up();
    down(at(190, 0));
    // The area's right edge is at 200 and half the pad is 60, so the pad stops at 140. The finger
    // at 190 is then 50 away, and the knob leans by its full travel of 40.
    EXPECT_FLOAT_EQ(padAt().x, 200 - 60);
    EXPECT_GT(JoyStick::StickPos.x, 0);
    EXPECT_FLOAT_EQ(JoyStick::StickPos.x, 40);
    EXPECT_EQ(removes, 1);
}

TEST_F(JoyStickTest, DraggingFarOutsideStopsTheKnobAtItsTravel) {
    down(at(0, 0));
    // The finger is 500 from the centre; scaling (300, 400) to a length of 40 gives (24, 32),
    // which keeps the ratio 0.75.
    drag(at(300, 400));
    const float length = JoyStick::StickPos.magnitude();
    EXPECT_NEAR(length, 40, 1e-3);
    EXPECT_NEAR(JoyStick::StickPos.x / JoyStick::StickPos.y, 0.75f, 1e-3);
    EXPECT_NEAR(knobAt().x, JoyStick::StickPos.x, 1e-3);
    EXPECT_TRUE(stick->rtDirectobj->activeSelf());
    // Ten units lie within the travel, so this offset is taken over unscaled.
    drag(at(0, -10));
    EXPECT_NEAR(JoyStick::StickPos.y, -10, 1e-3);
    // Straight down: -180, stored as 180.
    EXPECT_NEAR(std::abs(arrowAngle()), 180, 0.01);
    // One message for each drag; the press at the centre added none.
    EXPECT_EQ(removes, 2);

    up();
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{0, 0}));
    EXPECT_FLOAT_EQ(padAt().x, -100);
    EXPECT_FLOAT_EQ(padAt().y, -50);
    EXPECT_FALSE(stick->rtDirectobj->activeSelf());
}

TEST_F(JoyStickTest, KeysSteerOnlyWhileNoPointerHoldsTheArea) {
    engine::Input::pressKey("W");
    engine::Input::pressKey("D");
    frame();
    // Each axis gets the full 40, so the diagonal is about 56.6 long and is not cut to the circle
    // that limits a drag.
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{40, 40}));
    EXPECT_NEAR(arrowAngle(), -45, 0.01);
    EXPECT_EQ(removes, 1);
    frame();
    // Held keys send the message again on every frame, not just when the direction changes.
    EXPECT_EQ(removes, 2);

    // Held by a pointer, the frames leave the knob to the pointer.
    down(at(0, 0));
    frame();
    // The press at the centre leaves the keys' value in place, and although both keys are still
    // down the frame sends no message.
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{40, 40}));
    EXPECT_EQ(removes, 2);
    up();
    // The release clears the value at once, before a frame can read the held keys again.
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{0, 0}));
    engine::Input::releaseKey("W");
    engine::Input::releaseKey("D");
    frame();
    EXPECT_EQ(JoyStick::StickPos, (engine::Vector2{0, 0}));
}

TEST_F(JoyStickTest, DestroyingTheJoystickMakesItUnavailable) {
    // Immediate destruction lets the flag be checked without running a frame.
    engine::Object::destroyImmediate(root);
    EXPECT_FALSE(GlobalVar::isJoyStickAvailable);
}
