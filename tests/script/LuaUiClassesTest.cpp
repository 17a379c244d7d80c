/*
 * Runs Lua functions from a fixture script against live UI components and tweens, and checks from
 * C++ what the script did. SetUp binds the engine's classes into a script state and loads the
 * script. Tests that need components build them on the shared canvas, pass them in through handle
 * and call, then read both the returned values and the components. Clicks, typed text and frames
 * are driven from C++, and the script is asked afterwards what its callbacks saw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lua/LuaState.h"
#include "engine/motion/Tweens.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "script/LuaBinder.h"
#include "support/LogCapture.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// A bound script state running the UI and tween fixture, with an event system over the canvas.
class LuaUiClassesTest : public UiTest {
  protected:
    // The base goes first because the raycaster is added to its canvas. Binding comes before
    // doFile, so the script already finds the engine's classes when its top level runs.
    void SetUp() override {
        UiTest::SetUp();
        Tweens::reset();
        canvas->gameObject()->addComponent<GraphicRaycaster>();
        GameObject::create("EventSystem")->addComponent<EventSystem>();
        state = std::make_unique<LuaState>();
        ::LuaBinder::Bind(state->binder());
        std::ifstream in(std::filesystem::path(RPG_FIXTURES_DIR) / "lua" / "ui_tween_classes.lua");
        std::stringstream script;
        script << in.rdbuf();
        state->setFile("ui_tween_classes.lua", script.str());
        state->doFile("ui_tween_classes.lua");
    }
    void TearDown() override {
        // The script state goes while the canvas and the tweens still exist, since the script can
        // hold handles and callbacks into both.
        state.reset();
        Tweens::reset();
        UiTest::TearDown();
    }
    // Wraps a raw component pointer as a script value. The shared_ptr shares ownership with the
    // component's existing owner and points at it as a T, so the registry gets the concrete type
    // and no second owner appears. The component must already be held by a shared_ptr.
    template <typename T>
    static Value handle(T* component) {
        return TypeRegistry::global().handleOf(
            std::shared_ptr<T>(component->weak_from_this().lock(), component));
    }
    std::vector<Value> call(const std::string& name, Value::Array args = {}) {
        return state->call(name, args).value();
    }

    std::unique_ptr<LuaState> state;
};

}  // namespace

// Binds a second state while the log is captured, because binding is what reports the unregistered
// types. With no such line in the log the list stays empty and the names below all pass.
TEST_F(LuaUiClassesTest, NoneOfTheToolkitsOrTweensClassesIsMissing) {
    LogCapture log;
    LuaState other;
    ::LuaBinder::Bind(other.binder());
    std::vector<std::string> missing;
    for (const std::string& line : log.lines) {
        auto colon = line.find("): ");
        if (!line.starts_with("types not registered for scripts") || colon == std::string::npos)
            continue;
        // The names follow the first "): " and are separated by commas; the 3 skips that marker,
        // and the leading space of each name is cut below.
        std::stringstream names(line.substr(colon + 3));
        for (std::string name; std::getline(names, name, ',');)
            missing.push_back(name.substr(name.find_first_not_of(' ')));
    }
    for (std::string_view name :
         {"engine.CanvasGroup", "engine.ui.VerticalLayoutGroup",
          "engine.ui.HorizontalOrVerticalLayoutGroup", "engine.ui.Outline", "engine.ui.Shadow",
          "engine.ui.BaseMeshEffect", "engine.ui.MaskableGraphic", "engine.ui.ContentSizeFitter",
          "engine.ui.InputField.OnValidateInput", "engine.events.UIBehaviour",
          "engine.events.BaseEventData", "engine.events.AbstractEventData",
          "engine.events.EventTrigger", "engine.tween.Tweener", "engine.tween.Sequence",
          "engine.tween.RotateMode", "engine.tween.core.TweenBase"})
        EXPECT_EQ(std::count(missing.begin(), missing.end(), name), 0) << name;
}

TEST_F(LuaUiClassesTest, AGroupWrittenFromAScriptFadesAndSwitchesOffItsControls) {
    auto* panel = add<GameObject>("Panel", {0, 0, 200, 200});
    auto* group = panel->addComponent<CanvasGroup>();
    auto* image = add<Image>("Button", {0, 0, 50, 50}, panel);
    auto* button = image->gameObject()->addComponent<Button>();
    auto results = call("fadeGroup", {handle(group)});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FLOAT_EQ(results[0].asFloat(), 0.25f);
    EXPECT_FALSE(results[1].asBool());
    EXPECT_TRUE(results[2].asBool());
    // The button's image is a child of the panel, so the group's alpha reaches the drawn colour
    // without the script touching the image.
    EXPECT_FLOAT_EQ(image->drawnColor().a, 0.25f);
    EXPECT_FALSE(button->isInteractable());
}

TEST_F(LuaUiClassesTest, AScriptSetsAColumnUpAndLaysItOut) {
    auto* column = add<GameObject>("Column", {0, 0, 100, 200});
    auto* group = column->addComponent<VerticalLayoutGroup>();
    for (float height : {20.0f, 30.0f})
        add<Image>("Row" + std::to_string(int(height)), {0, 0, 10, 10}, column)
            ->gameObject()
            ->addComponent<LayoutElement>()
            ->preferredHeight = height;
    auto results = call("arrangeColumn", {handle(group)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].asBool());  // a member of the toolkit's behaviour base
    EXPECT_FLOAT_EQ(results[1].asFloat(), 6);
    auto* second = RectTransform::of(column->transform()->find("Row30")->gameObject());
    // The first row takes 20 and the spacing read back above is 6, so the second row's top edge
    // lies 26 below the column's top.
    EXPECT_EQ(second->offsetMax().y, -26);
    EXPECT_EQ(second->rect().height, 30);
}

TEST_F(LuaUiClassesTest, AScriptCallbackChecksEachTypedCharacter) {
    auto* box = add<Image>("Input", {0, 0, 200, 30});
    auto* field = box->gameObject()->addComponent<InputField>();
    call("digitsOutCapitalsIn", {handle(field)});
    // The field sits at the middle of the canvas, and the click there gives it the focus that
    // typed text needs.
    click({400, 300});
    ASSERT_TRUE(field->isFocused());
    Input::typeText("a1b2!");
    frame();
    // The callback is asked once for each of the five characters: "1" and "2" are dropped, "a" and
    // "b" come back as capitals, and "!" passes unchanged.
    EXPECT_EQ(field->text(), "AB!");
    EXPECT_EQ(state->doString("return validation.asked")[0].asInt(), 5);
}

TEST_F(LuaUiClassesTest, AScriptListensToATriggersClicksAndUsesTheEvent) {
    auto* image = add<Image>("Target", {0, 0, 100, 100});
    auto* trigger = image->gameObject()->addComponent<EventTrigger>();
    auto results = call("listenForClicks", {handle(trigger)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].asInt(), 1);
    EXPECT_EQ(results[1].asInt(), static_cast<int>(EventType::PointerClick));
    ASSERT_EQ(trigger->triggers.size(), 1u);
    // The target is 100 wide around x 400, so 410 still hits it and lets the test tell the event's
    // own position from the target's centre.
    click({410, 300});
    auto heard = call("clicksHeard");
    EXPECT_EQ(heard[0].asInt(), 1);
    EXPECT_FLOAT_EQ(heard[1].asFloat(), 410);
    // A direct dispatch gives the test its own event object, on which it can see that the script's
    // listener marked the event as used.
    PointerEventData data;
    trigger->dispatch(EventType::PointerClick, data);
    EXPECT_TRUE(data.used);
}

TEST_F(LuaUiClassesTest, AScriptBuildsALoopingSequenceAndChangesATweenersEnd) {
    auto made = call("countInSequence");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FLOAT_EQ(made[0].asFloat(), 2);
    EXPECT_TRUE(made[1].asBool());
    // Six frames of 0.25 make 1.5 seconds.
    for (int i = 0; i < 6; ++i) frame(0.25);
    EXPECT_FLOAT_EQ(call("counted")[0].asFloat(), 5);  // halfway from 2 to 8
    // Ten more frames bring the total to 4 seconds, by which time the counter stands at its end
    // value of 8.
    for (int i = 0; i < 10; ++i) frame(0.25);
    auto done = call("counted");
    ASSERT_EQ(done.size(), 5u);
    EXPECT_FLOAT_EQ(done[0].asFloat(), 8);
    EXPECT_EQ(done[1].asInt(), 2);
    EXPECT_FLOAT_EQ(done[2].asFloat(), 2);
    EXPECT_FLOAT_EQ(done[3].asFloat(), 2);
    EXPECT_TRUE(done[4].asBool());
}
