/*
 * Runs the helpers that scripts call on UI controls, stored preferences, renderers, layers, number
 * texts and emoji tags, and the scroll view that reports its drags to a script. Most cases share a
 * fixture that adds a call recorder to the UI test scene: a case hands recorder functions to a
 * helper, drives the control, then reads back tags, counts and arguments. The camera and drag
 * cases build on that fixture and run its setup before their own. The text cases need no scene,
 * but the one that sets the platform resets the static launch parameters before and after.
 */
#include "core/UtilsForLua.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/LuaScrollRect.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/LayerMask.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "resources/GameConfigParams.h"
#include "support/UiFixture.h"
#include "tests/core/ScriptRecorder.h"
#include "tests/core/ScriptValueTypes.h"
#include "ui/ViewTree.h"

namespace {

using engine::GameObject;
using engine::Value;

// Gives null when the value is not of Object kind. The reference taken by lockAs is dropped at
// once, so the caller owns nothing and may use the pointer only while something else keeps the
// object alive.
template <typename T>
T* objectOf(const Value& value) {
    return value.kind() == engine::ValueKind::Object ? value.asObject().lockAs<T>().get() : nullptr;
}

// Game parameters are static and would carry over into the next case, so they are reset on both
// sides. The base setup comes first and the base teardown last.
class UtilsForLuaTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        registerScriptValueTypes();
        GameConfigParams::reset();
    }
    void TearDown() override {
        GameConfigParams::reset();
        UiTest::TearDown();
    }

    // gtest builds a new fixture object for each case, so every case starts with its own recorder.
    ScriptRecorder script;
};

// Each control is changed once, and the order of the changes fixes the call numbers used below: 0
// toggle, 1 slider, 2 typed, 3 ended. Argument 0 is the new value and argument 1 the control
// itself.
TEST_F(UtilsForLuaTest, ListenersCallTheScriptWithTheNewValueAndTheControl) {
    auto* toggle = add<engine::Toggle>("Toggle", {0, 0, 20, 20});
    auto* slider = add<engine::Slider>("Slider", {0, 0, 100, 20});
    auto* input = add<engine::InputField>("Input", {0, 0, 100, 20});
    UtilsForLua::AddListenerToggle(toggle, script.function("toggle"));
    UtilsForLua::AddSliderValueChanged(slider, script.function("slider"));
    UtilsForLua::AddListenerInputFieldValueChanged(input, script.function("typed"));
    UtilsForLua::AddListenerInputFieldEndEdit(input, script.function("ended"));

    toggle->setIsOn(true);
    slider->setValue(0.25f);
    // The field has to be active while its text changes, so that deactivating it ends an edit and
    // reports the final text as call 3.
    input->activateInputField();
    input->setText("确定");
    input->deactivateInputField();

    // This must be fatal: the lines below index calls 0 to 3 and would read past the record if one
    // were absent.
    ASSERT_EQ(script.tags(), (std::vector<std::string>{"toggle", "slider", "typed", "ended"}));
    EXPECT_EQ(script.args(0)[0], Value(true));
    EXPECT_EQ(objectOf<engine::Toggle>(script.args(0)[1]), toggle);
    // 0.25 is exact in both float and double, so an exact comparison holds here.
    EXPECT_EQ(script.args(1)[0], Value(0.25));
    EXPECT_EQ(objectOf<engine::Slider>(script.args(1)[1]), slider);
    EXPECT_EQ(script.args(2)[0], Value("确定"));
    EXPECT_EQ(script.args(3)[0], Value("确定"));
    EXPECT_EQ(objectOf<engine::InputField>(script.args(3)[1]), input);
}

TEST_F(UtilsForLuaTest, ScrollListenerGetsTheNormalisedPosition) {
    auto* view = add<engine::Image>("View", {0, 0, 200, 200});
    // Content 600 high in a view 200 high leaves 400 units to scroll; without that overflow a
    // position of 0.25 would have no meaning.
    auto* content = add<GameObject>("Content", {0, 0, 200, 600}, view->gameObject());
    auto* scroll = view->gameObject()->addComponent<engine::ScrollRect>();
    scroll->setContent(engine::RectTransform::of(content));
    UtilsForLua::AddListenerScrollRect(scroll, script.function("scroll"));
    frame();
    scroll->setVerticalNormalizedPosition(0.25f);
    // More than one call is accepted, but the first one must already carry 0.25, so a report of
    // another position during the frame above would fail the check.
    ASSERT_GE(script.count(), 1u);
    auto* position = objectOf<engine::Vector2>(script.args(0)[0]);
    ASSERT_NE(position, nullptr);
    EXPECT_NEAR(position->y, 0.25f, 1e-4);
    EXPECT_EQ(objectOf<engine::ScrollRect>(script.args(0)[1]), scroll);
}

// Registering twice must give two calls for one change; listeners are not merged or replaced.
TEST_F(UtilsForLuaTest, ListenersAddUpAndRemoveAllClearsThem) {
    auto* toggle = add<engine::Toggle>("Toggle", {0, 0, 20, 20});
    UtilsForLua::AddListenerToggle(toggle, script.function("a"));
    UtilsForLua::AddListenerToggle(toggle, script.lastMade());
    toggle->setIsOn(true);
    EXPECT_EQ(script.count(), 2u);

    UtilsForLua::RemoveAllListener(toggle);
    // This is a real change from true to false, so an unchanged count shows that the listeners are
    // gone and not that the event was absent.
    toggle->setIsOn(false);
    EXPECT_EQ(script.count(), 2u);
}

// None of these calls may log a problem, whether the control is null, destroyed or of a kind
// without listeners.
TEST_F(UtilsForLuaTest, MissingDestroyedOrOtherControlsAreLeftAlone) {
    auto* image = add<engine::Image>("Image", {0, 0, 20, 20});
    auto* gone = add<engine::Toggle>("Gone", {0, 0, 20, 20});
    // Held so that the pointer stays readable; the toggle itself is gone for everyone.
    std::shared_ptr<engine::Toggle> held(engine::Ref<engine::Toggle>(gone).lock());
    engine::Object::destroyImmediate(gone->gameObject());
    // The pointer is not null here, so a plain null check in the helper would not be enough; the
    // listener count shows that the destroyed toggle was left alone.
    UtilsForLua::AddListenerToggle(gone, script.function());
    EXPECT_EQ(held->onValueChanged().listenerCount(), 0u);
    UtilsForLua::RemoveAllListener(gone);
    UtilsForLua::AddListenerToggle(nullptr, script.function());
    UtilsForLua::AddSliderValueChanged(nullptr, script.function());
    UtilsForLua::RemoveAllListener(nullptr);
    UtilsForLua::RemoveAllListener(image);
    UtilsForLua::SetTextAlignment(nullptr, 4);
    EXPECT_TRUE(problems.empty());
}

// "Deep" is active itself but sits under an inactive parent, so it is left out together with
// "Hidden". A type name other than "Toggle" gives no value at all, not an empty list, even though
// the panel does carry an Image.
TEST_F(UtilsForLuaTest, GetComponentsInChildrenKnowsOnlyTogglesOnActiveObjects) {
    auto* panel = add<engine::Image>("Panel", {0, 0, 200, 200});
    auto* shown = add<engine::Toggle>("Shown", {0, 0, 20, 20}, panel->gameObject());
    auto* hidden = add<engine::Toggle>("Hidden", {0, 0, 20, 20}, panel->gameObject());
    add<engine::Toggle>("Deep", {0, 0, 20, 20}, hidden->gameObject());
    hidden->gameObject()->setActive(false);

    auto toggles = UtilsForLua::GetComponentsInChildren(panel, "Toggle");
    ASSERT_TRUE(toggles.has_value());
    EXPECT_EQ(*toggles, std::vector<engine::Toggle*>{shown});
    EXPECT_FALSE(UtilsForLua::GetComponentsInChildren(panel, "Image").has_value());
}

TEST_F(UtilsForLuaTest, PrefsWrapTheKeyValueStore) {
    // The folder is switched before the reload, so that the store is read from the scratch folder
    // and "volume" is unknown to begin with.
    engine::Application::setStorageFolder(scratchFolder("prefs"));
    engine::KeyValueStore::reload();
    EXPECT_EQ(UtilsForLua::PrefsGetInt("volume"), 0);
    EXPECT_EQ(UtilsForLua::PrefsGetFloat("volume"), 0.0f);
    EXPECT_EQ(UtilsForLua::PrefsGetString("volume"), "");
    // Checked after the three getters, to show that reading a key that is not there gives a
    // default without creating it.
    EXPECT_FALSE(UtilsForLua::PrefsHasKey("volume"));

    UtilsForLua::PrefsSetInt("volume", 7);
    UtilsForLua::PrefsSetFloat("speed", 1.5f);
    UtilsForLua::PrefsSetString("name", "小明");
    // Read from the store directly, to show that the helper passes key and value through
    // unaltered.
    EXPECT_EQ(engine::KeyValueStore::getInt("volume"), 7);
    EXPECT_EQ(UtilsForLua::PrefsGetFloat("speed"), 1.5f);
    EXPECT_EQ(UtilsForLua::PrefsGetString("name"), "小明");
    EXPECT_TRUE(UtilsForLua::PrefsHasKey("speed"));
    UtilsForLua::PrefsDeleteKey("speed");
    EXPECT_FALSE(UtilsForLua::PrefsHasKey("speed"));
    engine::KeyValueStore::reload();
}

// A UI camera over the canvas's centre that draws one world unit as two pixels.
class UtilsForLuaCameraTest : public UtilsForLuaTest {
  protected:
    // The orthographic size is half the visible height, so 150 shows 300 units. Over a screen 600
    // pixels high, with its centre at 300, that makes two pixels a unit. ViewTree is added after
    // the camera has been placed below its object.
    void SetUp() override {
        UtilsForLuaTest::SetUp();
        auto* root = GameObject::create("ViewTree");
        auto* cameraObject = GameObject::create("UICamera");
        cameraObject->transform()->setParent(root->transform(), false);
        auto* camera = cameraObject->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(150);
        cameraObject->transform()->setPosition({400, 300, -10});
        root->addComponent<ViewTree>();
        panel = engine::RectTransform::of(add<GameObject>("Panel", {100, 50, 200, 100}));
    }

    // Set by SetUp and owned by the scene. It measures 200 by 100 units, which gives the distances
    // of 100 and 50 from the centre to the corners.
    engine::RectTransform* panel = nullptr;
};

// One point, 50 right of and 25 above the panel's centre, goes through the converters from world
// and from screen coordinates, and both must give the same local position.
TEST_F(UtilsForLuaCameraTest, ConvertsThroughTheUiCamera) {
    engine::Vector3 centre = panel->transform()->position();
    engine::Vector3 inside{centre.x + 50, centre.y + 25, centre.z};

    engine::Vector2 local = UtilsForLua::UIWordToLocalPos(panel, inside);
    EXPECT_NEAR(local.x, 50, 1e-3);
    EXPECT_NEAR(local.y, 25, 1e-3);

    // A point off the panel's plane lands on it, straight along the orthographic view.
    engine::Vector3 world = UtilsForLua::UILocalToWordPos(panel, {inside.x, inside.y, 7});
    EXPECT_NEAR(world.x, inside.x, 1e-3);
    EXPECT_NEAR(world.y, inside.y, 1e-3);
    EXPECT_NEAR(world.z, centre.z, 1e-3);

    // Two pixels per unit from the screen's centre.
    float sx = 400 + (inside.x - 400) * 2;
    float sy = 300 + (inside.y - 300) * 2;
    // The helper has to undo the doubling: a point 10 units right of x = 400 arrives as pixel 420
    // and must count as 10 units again, not 20.
    local = UtilsForLua::UIViewPosToLocalPos(panel, sx, sy);
    EXPECT_NEAR(local.x, 50, 1e-3);
    EXPECT_NEAR(local.y, 25, 1e-3);

    // Corner 0 lies on the left edge and corner 2 on the upper one.
    auto corners = UtilsForLua::GetWorldCorners(panel);
    EXPECT_NEAR(corners[0].x, centre.x - 100, 1e-3);
    EXPECT_NEAR(corners[2].y, centre.y + 50, 1e-3);
}

// The renderer sits on a child, so both helpers have to search below the object they are given.
TEST_F(UtilsForLuaTest, ShaderReplacementAndName) {
    auto* go = GameObject::create("Body");
    auto* child = GameObject::create("Mesh");
    child->transform()->setParent(go->transform(), false);
    auto* renderer = child->addComponent<engine::MeshRenderer>();
    auto shared = engine::Material::fromShader("Unlit/Texture");
    renderer->setSharedMaterial(shared);

    EXPECT_EQ(UtilsForLua::GetRendererShaderName(go), std::optional<std::string>("Unlit/Texture"));
    // Asking for the shader already in place is reported in the log.
    UtilsForLua::ReplaceRendererShader(go, "Unlit/Texture");
    EXPECT_TRUE(logged("设置了同样的shader"));

    UtilsForLua::ReplaceRendererShader(go, "Unlit/Color");
    EXPECT_EQ(renderer->sharedMaterial()->shaderName(), "Unlit/Color");
    EXPECT_EQ(shared->shaderName(), "Unlit/Texture");  // the renderer got its own copy

    // An object without a renderer and a renderer without a material both give no name.
    auto* bare = GameObject::create("Bare");
    EXPECT_FALSE(UtilsForLua::GetRendererShaderName(bare).has_value());
    bare->addComponent<engine::MeshRenderer>();
    EXPECT_FALSE(UtilsForLua::GetRendererShaderName(bare).has_value());
    // Nothing is checked after these two calls; they pass by returning normally for a renderer
    // without a material and for null.
    UtilsForLua::ReplaceRendererShader(bare, "Unlit/Color");
    UtilsForLua::ReplaceRendererShader(nullptr, "Unlit/Color");
}

// The inactive child keeps layer 0. An unknown layer name is logged and leaves the layer at 9
// instead of falling back to a default.
TEST_F(UtilsForLuaTest, SetLayerByNameReachesActiveDescendants) {
    engine::LayerMask::setLayerName(9, "Hero");
    auto* go = GameObject::create("Root");
    auto* shown = GameObject::create("Shown");
    auto* hidden = GameObject::create("Hidden");
    shown->transform()->setParent(go->transform(), false);
    hidden->transform()->setParent(go->transform(), false);
    hidden->setActive(false);

    UtilsForLua::SetLayer(go, "Hero");
    EXPECT_EQ(go->layer(), 9);
    EXPECT_EQ(shown->layer(), 9);
    EXPECT_EQ(hidden->layer(), 0);

    UtilsForLua::SetLayer(go, "Nowhere");
    EXPECT_EQ(go->layer(), 9);
    EXPECT_TRUE(logged("no layer named Nowhere"));
    // Layer names are static and the fixture's own teardown does not reset them. The checks above
    // are all non-fatal, so this line is reached even when one fails.
    engine::LayerMask::reset();
}

// Hex texts show the 64-bit two's complement pattern, padded to 16 digits, so -1 becomes sixteen F
// and 255 ends in FF. INT64_MIN has no positive counterpart in the type, so code that negates
// first would overflow. ConvertToChinese gives plain decimal digits here and drops a fraction of
// zero.
TEST(UtilsForLuaTextTest, NumberTexts) {
    struct Case {
        std::int64_t value;
        const char* hex;
    } cases[] = {{-1, "FFFFFFFFFFFFFFFF"},
                 {255, "00000000000000FF"},
                 {0, "0000000000000000"},
                 {INT64_MIN, "8000000000000000"}};
    for (const Case& c : cases) EXPECT_EQ(UtilsForLua::LongToString16(c.value), c.hex) << c.value;
    EXPECT_EQ(UtilsForLua::LongToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(UtilsForLua::ConvertToChinese(2.5), "2.5");
    EXPECT_EQ(UtilsForLua::ConvertToChinese(100), "100");
}

// Blanks around the number and a minus sign are accepted. Text that is not wholly a number, is
// empty or exceeds the int range, like 99999999999, gives 1, the same as when nothing was set.
TEST(UtilsForLuaPlatformTest, PlatformIdFromTheLaunchSetting) {
    GameConfigParams::reset();
    EXPECT_EQ(UtilsForLua::GetPlatform(), 1);
    struct Case {
        const char* text;
        int platform;
    } cases[] = {{"7", 7},  {" 12 ", 12}, {"-3", -3},        {"abc", 1},
                 {"7x", 1}, {"", 1},      {"99999999999", 1}};
    for (const Case& c : cases) {
        UtilsForLua::SetPlatform_Special(c.text);
        // The text is stored just as given, even when unusable; the fallback to 1 is made on
        // reading.
        EXPECT_EQ(GameConfigParams::getParam("PLATFORM_ID"), c.text);
        EXPECT_EQ(UtilsForLua::GetPlatform(), c.platform) << '"' << c.text << '"';
    }
    GameConfigParams::reset();
}

// The new size is the given width, the tag's width becomes 1 and its height the ratio of the given
// height to the width: 45 / 30 gives 1.5 and 25 / 10 gives 2.5. The old values do not enter the
// result.
TEST(UtilsForLuaEmojiTest, RewritesEveryTagInPlace) {
    struct Case {
        const char* text;
        float width, height;
        const char* expected;
    } cases[] = {
        {"<quad name=smile size=24 width=1.2 height=1 />", 30, 45,
         "<quad name=smile size=30 width=1 height=1.5 />"},
        // Values of other lengths: later tags must land where they really are.
        {"a<quad name=x size=8 width=12.75 height=100% />b<quad name=yy size=2.5 width=1 height=3 "
         "/>c",
         24, 36,
         "a<quad name=x size=24 width=1 height=1.5 />b<quad name=yy size=24 width=1 height=1.5 "
         "/>c"},
        {"line one\n<quad name=two\nlines size=1 width=1 height=1 /> end", 10, 25,
         "line one\n<quad name=two\nlines size=10 width=1 height=2.5 /> end"},
        {"no tags here, <quad name=broken size=x width=1 height=1 />", 30, 45,
         "no tags here, <quad name=broken size=x width=1 height=1 />"},
        {"", 30, 45, ""},
        // The name is the shortest run that lets the rest match, whatever it holds.
        {"<quad name=a <quad name=b size=x width=1 height=1 /> size=.5 width=1 height=1 />", 30, 45,
         "<quad name=a <quad name=b size=x width=1 height=1 /> size=30 width=1 height=1.5 />"},
        {"<quad name= size=1 width=1 height=1 />", 30, 45,
         "<quad name= size=1 width=1 height=1 />"},
    };
    // Everything outside the three values must come back byte for byte, including a line break
    // inside a name. A tag with a size that is no number, or with an empty name, is not rewritten
    // at all.
    for (const Case& c : cases) {
        EXPECT_EQ(UtilsForLua::GetRichTextWithEmojSize(c.text, c.width, c.height), c.expected)
            << c.text;
    }
}

// Both texts are about a million characters long and hold no whole tag. A matcher that recursed
// for each character could run out of stack on them.
TEST(UtilsForLuaEmojiTest, LongChatTextsWithoutAWholeTagComeBackUnchanged) {
    std::string open = "<quad name=" + std::string(1 << 20, 'a');
    EXPECT_EQ(UtilsForLua::GetRichTextWithEmojSize(open, 30, 45), open);
    std::string starts;
    while (starts.size() < (1 << 20)) starts += "<quad name=x size=1 width=";
    // The 26 characters repeat 40,330 times. Searching to the end of the text again from each of
    // these starts would take quadratic time.
    EXPECT_EQ(UtilsForLua::GetRichTextWithEmojSize(starts, 30, 45), starts);
}

// The raycaster on the canvas and the event system turn the simulated mouse into pointer events;
// without them the drags would not reach the scroll view.
class LuaScrollRectTest : public UtilsForLuaTest {
  protected:
    void SetUp() override {
        UtilsForLuaTest::SetUp();
        canvas->gameObject()->addComponent<engine::GraphicRaycaster>();
        GameObject::create("EventSystem")->addComponent<engine::EventSystem>();
    }
    // Button 1 presses, 0 releases and the default -1 only moves. The position is set first, so a
    // press happens at the given point, and each call runs one frame, so press and release need
    // separate calls to be seen as two states.
    void pointer(engine::Vector2 at, int button = -1) {
        engine::Input::setMousePosition(at);
        if (button == 1) engine::Input::pressMouseButton(0);
        if (button == 0) engine::Input::releaseMouseButton(0);
        frame();
    }
};

// Setting callbacks must not replace the scrolling itself, so the position is compared too. The
// number of drag calls is left open; only the first tag, the last tag and the presence of "drag"
// are fixed.
TEST_F(LuaScrollRectTest, DragsScrollAndThenReachTheScriptCallbacks) {
    auto* view = add<engine::Image>("View", {0, 0, 200, 200});
    auto* content = add<GameObject>("Content", {0, -200, 200, 600}, view->gameObject());
    auto* scroll = view->gameObject()->addComponent<LuaScrollRect>();
    scroll->setContent(engine::RectTransform::of(content));
    scroll->setHorizontal(false);
    scroll->onBeginDragBackFunc = script.function("begin");
    scroll->onDragBackFunc = script.function("drag");
    scroll->onEndDragBackFunc = script.function("end");
    float before = scroll->verticalNormalizedPosition();

    pointer({400, 300}, 1);
    pointer({400, 330});
    pointer({400, 360});
    // Released where the pointer already is, so this frame adds no movement.
    pointer({400, 360}, 0);

    std::vector<std::string> tags = script.tags();
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(tags.front(), "begin");
    EXPECT_EQ(tags.back(), "end");
    EXPECT_NE(std::find(tags.begin(), tags.end(), "drag"), tags.end());
    EXPECT_NE(objectOf<engine::PointerEventData>(script.args(0)[0]), nullptr);
    EXPECT_NE(scroll->verticalNormalizedPosition(), before);
    EXPECT_TRUE(problems.empty());
}

// The three callbacks stay unset and must be skipped without a logged problem, while the content
// still moves.
TEST_F(LuaScrollRectTest, WithoutCallbacksItIsAPlainScrollView) {
    auto* view = add<engine::Image>("View", {0, 0, 200, 200});
    auto* content = add<GameObject>("Content", {0, -200, 200, 600}, view->gameObject());
    auto* scroll = view->gameObject()->addComponent<LuaScrollRect>();
    scroll->setContent(engine::RectTransform::of(content));
    float before = scroll->verticalNormalizedPosition();
    pointer({400, 300}, 1);
    pointer({400, 330});
    pointer({400, 360}, 0);
    EXPECT_NE(scroll->verticalNormalizedPosition(), before);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
