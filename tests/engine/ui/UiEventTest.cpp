/*
 * Drives the UI event system with simulated input and checks which objects get which events, in
 * what order, and how the widgets react. A test places graphics on an 800 by 600 canvas whose
 * centre is at screen point (400, 300), sets the input state and runs a frame, in which the
 * EventSystem raycasts and dispatches. EventLog components write what they receive into the
 * fixture's shared log, which is then compared with an expected sequence. Further tests cover
 * layout groups, canvases drawn by a camera, copying of objects and building them from templates.
 */
#include "engine/lua/LuaScriptError.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Primitive.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InvisibleGraphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PhysicsRaycaster.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiClasses.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Writes every event it gets as "<object>:<event>".
class EventLog : public Component, public EventHandler {
  public:
    // The log is borrowed and must outlive the component. With `drags` off the object declines
    // drag events, so the search for a drag handler goes on to its parents.
    explicit EventLog(std::vector<std::string>* log = nullptr, bool drags = false)
        : log_(log), drags_(drags) {}
    bool handlesEvent(EventType type) const override {
        bool drag = type == EventType::BeginDrag || type == EventType::Drag ||
                    type == EventType::EndDrag || type == EventType::InitializePotentialDrag;
        return drags_ || !drag;
    }
    void onEvent(EventType type, PointerEventData& data) override {
        // Indexed by the numeric value of EventType, so the order must match that enumeration.
        static const char* names[] = {"enter",  "exit",     "down",   "up",     "click",
                                      "init",   "begin",    "drag",   "end",    "scroll",
                                      "select", "deselect", "update", "submit", "cancel"};
        // Left out of the log, so the expected sequences need not count updates of the selected
        // object.
        if (type == EventType::UpdateSelected) return;
        log_->push_back(name() + ":" + names[static_cast<int>(type)]);
        // Kept so that tests can check which camera the press went through; it may be null.
        lastCamera = data.pressEventCamera.get();
    }
    const Camera* lastCamera = nullptr;

  private:
    std::vector<std::string>* log_;
    bool drags_;
};

// Fails like a script handler does, on the events it is told to.
class FailingHandler : public Component, public EventHandler {
  public:
    explicit FailingHandler(EventType failOn = EventType::PointerDown) : failOn_(failOn) {}
    // Claims a single event type, so the other events pass it by.
    bool handlesEvent(EventType type) const override { return type == failOn_; }
    void onEvent(EventType, PointerEventData&) override {
        // Message and traceback are separate arguments, because the log is expected to receive
        // them separately.
        throw LuaScriptError("panel.lua:7: attempt to index a nil value",
                             "stack traceback:\n\tpanel.lua:7: in function 'onDown'");
    }

  private:
    EventType failOn_;
};

}  // namespace

class UiEventTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The base set-up has to run first, since it provides the canvas. Without a raycaster on
        // it, the pointer would hit none of its graphics.
        canvas->gameObject()->addComponent<GraphicRaycaster>();
        events = GameObject::create("EventSystem")->addComponent<EventSystem>();
    }
    // Input is just recorded; the events come out of the frame that follows, so the three helpers
    // all end with one.
    void moveTo(Vector2 p) {
        Input::setMousePosition(p);
        frame();
    }
    // Position and button change in the same frame, so enter and down can both result from a
    // single press.
    void press(Vector2 p) {
        Input::setMousePosition(p);
        Input::pressMouseButton(0);
        frame();
    }
    void release(Vector2 p) {
        Input::setMousePosition(p);
        Input::releaseMouseButton(0);
        frame();
    }
    EventSystem* events = nullptr;
    std::vector<std::string> log;
};

// Rectangles are given as centre offset and size, so Back covers x from 200 to 600 and Front from
// 350 to 450. The objects stacked at the centre test the reasons for being skipped, and the points
// in the table pick out one situation each.
TEST_F(UiEventTest, RaycastsFindTheTopGraphicAndSkipHiddenReversedAndMaskedOnes) {
    add<Image>("Back", {0, 0, 400, 400});
    add<Image>("Front", {0, 0, 100, 100});
    add<Image>("NoTarget", {0, 0, 50, 50})->setRaycastTarget(false);
    auto* turned = add<Image>("Turned", {0, 0, 20, 20});
    // Half a turn about the vertical axis shows its back to the viewer, so it must not be hit
    // although it lies over Front.
    turned->transform()->setLocalEulerAngles({0, 180, 0});
    auto* viewport = add<GameObject>("Viewport", {150, 0, 40, 40});
    viewport->addComponent<Mask>();
    // The mask takes its area from this graphic, x from 530 to 570 and y from 280 to 320. It is no
    // target itself, so it stays out of the results.
    viewport->addComponent<Image>()->setRaycastTarget(false);
    add<Image>("Clipped", {0, 0, 200, 200}, viewport);
    auto* top = add<GameObject>("Top", {-150, 0, 20, 20});
    auto* topCanvas = top->addComponent<Canvas>();
    // Its own sorting makes Top independent of its place in the hierarchy; order 5 puts it before
    // Back.
    topCanvas->setOverrideSorting(true);
    topCanvas->setSortingOrder(5);
    top->addComponent<GraphicRaycaster>();
    // Gives Top an area that can be hit without drawing anything.
    top->addComponent<InvisibleGraphic>();
    struct Case {
        Vector2 at;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {{400, 300}, {"Front", "Back"}},
        {{480, 300}, {"Back"}},
        {{550, 300}, {"Clipped", "Back"}},  // inside the mask
        {{550, 340}, {"Back"}},             // outside the mask, inside the clipped image
        {{250, 300}, {"Top", "Back"}},      // a higher sorting order first
        {{700, 300}, {}},
    };
    for (const auto& c : cases) {
        std::vector<RaycastResult> results;
        EventSystem::raycastAll(c.at, results);
        std::vector<std::string> names;
        for (const auto& r : results) names.push_back(r.gameObject->name());
        EXPECT_EQ(names, c.hits) << c.at.x << "," << c.at.y;
    }
}

TEST_F(UiEventTest, ClickSequenceGoesToTheHandlerAboveTheHitGraphic) {
    auto* button = add<Image>("Button", {0, 0, 100, 40});
    button->gameObject()->addComponent<EventLog>(&log);
    // The label covers the button's centre and is what the ray hits. Having no handler, it lets
    // the events rise to its parent.
    add<Image>("Label", {0, 0, 80, 20}, button->gameObject());
    moveTo({400, 300});
    press({400, 300});
    // A slight movement between press and release must not cost the click.
    release({402, 301});
    moveTo({700, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up",
                                             "Button:click", "Button:exit"}));
    log.clear();
    // Released elsewhere: up but no click.
    press({400, 300});
    release({700, 300});
    EXPECT_EQ(
        log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up", "Button:exit"}));
}

TEST_F(UiEventTest, ButtonClicksWhileInteractableAndTintsByState) {
    auto* image = add<Image>("Button", {0, 0, 100, 40});
    auto* button = image->gameObject()->addComponent<Button>();
    button->setTargetGraphic(image);
    int clicks = 0;
    // The key gives the listener an identity, since two lambdas cannot be compared.
    button->onClick().addListener(
        Delegate<void()>::withKey(DelegateKey::named(this, "count"), [&] { ++clicks; }));
    press({400, 300});
    // The tint changes gradually, so the pressed colour is compared after enough frames for the
    // fade to finish.
    frames(4);  // the fade of 0.1 s
    EXPECT_EQ(image->drawnColor(), button->colors().pressedColor);
    // Pressing a button also selects it.
    EXPECT_EQ(events->currentSelectedGameObject(), button->gameObject());
    release({400, 300});
    EXPECT_EQ(clicks, 1);
    button->setInteractable(false);
    // A full press and release on a disabled button must leave the count at 1 and show the
    // disabled tint.
    press({400, 300});
    release({400, 300});
    frames(4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->drawnColor(), button->colors().disabledColor);
    button->setInteractable(true);
    button->onClick().removeAllListeners();
    press({400, 300});
    release({400, 300});
    EXPECT_EQ(clicks, 1);
}

// A press and a drag can belong to different objects. When a drag begins on another object than
// the pressed one, the pressed object gets its up early and loses its click.
TEST_F(UiEventTest, DragBeyondTheThresholdBeginsAndTakesThePressFromAnotherObject) {
    auto* panel = add<Image>("Panel", {0, 0, 200, 200});
    panel->gameObject()->addComponent<EventLog>(&log, true);
    press({400, 300});
    moveTo({405, 300});  // under the threshold
    // 20 pixels from the press crosses the threshold, so begin and the first drag come in the same
    // frame; the move to 430 brings the second drag.
    moveTo({420, 300});
    moveTo({430, 300});
    release({430, 300});
    // The same object handles both: it still gets the click.
    EXPECT_EQ(log, (std::vector<std::string>{"Panel:enter", "Panel:down", "Panel:init",
                                             "Panel:begin", "Panel:drag", "Panel:drag", "Panel:up",
                                             "Panel:click", "Panel:end"}));
    log.clear();
    auto* item = add<Image>("Item", {0, 0, 50, 50}, panel->gameObject());
    // Item does not handle drags, so the press goes to Item while the drag goes to Panel, its
    // parent.
    item->gameObject()->addComponent<EventLog>(&log);
    press({400, 300});
    moveTo({420, 300});
    release({420, 300});
    // Item's up comes when the drag begins, before the first Panel:drag. The real release then
    // adds just Panel:end.
    EXPECT_EQ(log, (std::vector<std::string>{"Item:enter", "Item:down", "Panel:init", "Panel:begin",
                                             "Item:up", "Panel:drag", "Panel:end"}));
}

TEST_F(UiEventTest, ScrollViewHandsACrossDragToTheNearestOuterScrollView) {
    // An outer vertical list holding an inner horizontal strip.
    auto* outer = add<Image>("Outer", {0, 0, 200, 200});
    // The content is 400 high in a view of 200 and shifted down by 100, so their top edges meet.
    // That is position 1, with 200 left to scroll.
    auto* outerContent = add<GameObject>("OuterContent", {0, -100, 200, 400}, outer->gameObject());
    auto* outerScroll = outer->gameObject()->addComponent<ScrollRect>();
    outerScroll->setContent(RectTransform::of(outerContent));
    outerScroll->setHorizontal(false);
    auto* inner = add<Image>("Inner", {0, 100, 200, 50}, outerContent);
    // 600 wide in a view of 200 and shifted right by 200, so the left edges meet: position 0, with
    // 400 left to scroll.
    auto* innerContent = add<GameObject>("InnerContent", {200, 0, 600, 50}, inner->gameObject());
    auto* innerScroll = inner->gameObject()->addComponent<ScrollRect>();
    innerScroll->setContent(RectTransform::of(innerContent));
    innerScroll->setVertical(false);
    std::vector<Vector2> outerChanges;
    outerScroll->onValueChanged().addListener(Delegate<void(Vector2)>::withKey(
        DelegateKey::named(this, "outer"), [&](Vector2 p) { outerChanges.push_back(p); }));
    EXPECT_NEAR(outerScroll->verticalNormalizedPosition(), 1, 1e-4);
    EXPECT_NEAR(innerScroll->horizontalNormalizedPosition(), 0, 1e-4);

    // Along the inner strip: the inner view scrolls.
    press({400, 300});
    // Mostly sideways, which is the direction the inner view can scroll, so it keeps the drag.
    moveTo({370, 302});
    moveTo({350, 302});
    release({350, 302});
    // The whole way from the press counts, including the part before the threshold: 50 of 400
    // gives 0.125.
    EXPECT_NEAR(innerScroll->horizontalNormalizedPosition(), 50.0f / 400, 1e-3);
    EXPECT_TRUE(outerChanges.empty());

    // Across it: the outer list takes the drag.
    press({400, 300});
    // 30 up against 1 sideways. The inner view cannot scroll that way and passes the drag to the
    // outer one.
    moveTo({401, 330});
    moveTo({401, 350});
    EXPECT_TRUE(outerScroll->isDragging());
    EXPECT_FALSE(innerScroll->isDragging());
    release({401, 350});
    EXPECT_NEAR(innerScroll->horizontalNormalizedPosition(), 50.0f / 400, 1e-3);
    ASSERT_FALSE(outerChanges.empty());
    // Dragging up by 50 moves the content up, so the position falls from 1 by 50 / 200 to 0.75.
    EXPECT_NEAR(outerScroll->verticalNormalizedPosition(), 1 - 50.0f / 200, 1e-3);

    // Clamped at the ends.
    outerScroll->setVerticalNormalizedPosition(0);
    // Already at the bottom, so a long drag upwards must not push the position below 0.
    press({400, 300});
    moveTo({400, 400});
    moveTo({400, 500});
    release({400, 500});
    EXPECT_NEAR(outerScroll->verticalNormalizedPosition(), 0, 1e-3);
}

// The track spans x from 300 to 500 and the range is 0 to 10, so each 20 pixels are worth one.
TEST_F(UiEventTest, SliderFollowsThePointerAndClampsAndRounds) {
    auto* track = add<Image>("Slider", {0, 0, 200, 20});
    auto* slider = track->gameObject()->addComponent<Slider>();
    auto* fill = add<Image>("Fill", {0, 0, 0, 20}, track->gameObject());
    slider->setFillRect(fill->rectTransform());
    slider->setMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged().addListener(Delegate<void(float)>::withKey(
        DelegateKey::named(this, "values"), [&](float v) { values.push_back(v); }));
    press({350, 300});  // a quarter along
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4);
    moveTo({450, 300});
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4);
    // Far beyond the end of the track: the drag goes on outside the slider and the value stops at
    // the maximum.
    moveTo({900, 300});
    EXPECT_EQ(slider->value(), 10);
    release({900, 300});
    // At full value the fill takes the whole width of the track.
    EXPECT_NEAR(fill->rectTransform()->rect().width, 200, 1e-3);
    slider->setWholeNumbers(true);
    slider->setValue(3.4f);
    EXPECT_EQ(slider->value(), 3);
    // Changes the value without telling listeners, so the last reported value stays 3.
    slider->setValueWithoutNotify(6);
    EXPECT_EQ(values.back(), 3);
    // The changes reported are 2.5, 7.5, 10 and 3. Releasing the pointer adds none.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(UiEventTest, TogglesInAGroupKeepOneOn) {
    auto* groupObject = add<GameObject>("Group", {0, 0, 300, 50});
    auto* group = groupObject->addComponent<ToggleGroup>();
    std::vector<std::string> changes;
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* image =
            add<Image>("T" + std::to_string(i), {-100.0f + 100 * i, 0, 50, 50}, groupObject);
        auto* check = add<Image>("Check", {0, 0, 20, 20}, image->gameObject());
        // The tick mark lies over the box; not being a target, it leaves the hit to the box
        // itself.
        check->setRaycastTarget(false);
        auto* toggle = image->gameObject()->addComponent<Toggle>();
        toggle->setGraphic(check);
        toggle->setGroup(group);
        // Keyed by the toggle, and `i` is captured by value because the loop variable is gone when
        // the listener runs.
        toggle->onValueChanged().addListener(Delegate<void(bool)>::withKey(
            DelegateKey::named(toggle, "log"),
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); }));
        toggles.push_back(toggle);
    }
    toggles[0]->setIsOn(true);
    // The middle toggle sits at the screen centre, so this clicks number 1.
    press({400, 300});
    release({400, 300});
    // The toggle that was on is switched off before the new one reports itself on.
    EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "1+"}));
    EXPECT_EQ(group->activeToggles(), std::vector<Toggle*>{toggles[1]});
    EXPECT_EQ(toggles[0]->graphic()->drawnColor().a, 0);
    EXPECT_EQ(toggles[1]->graphic()->drawnColor().a, 1);
    // The one on stays on when clicked in a group without switch-off.
    press({400, 300});
    release({400, 300});
    EXPECT_TRUE(toggles[1]->isOn());
    // With switching off allowed, the same click that had no effect before now leaves the group
    // with none on.
    group->setAllowSwitchOff(true);
    press({400, 300});
    release({400, 300});
    EXPECT_FALSE(group->anyTogglesOn());
}

// The caret and the limit count characters, not bytes: the Chinese character typed here takes
// three bytes but moves the caret by one.
TEST_F(UiEventTest, InputFieldEditsAtTheCaretAndEndsOnReturn) {
    auto* box = add<Image>("Input", {0, 0, 200, 30});
    auto* field = box->gameObject()->addComponent<InputField>();
    auto* label = add<Text>("Text", {0, 0, 200, 30}, box->gameObject());
    field->setTextComponent(label);
    field->setCharacterLimit(6);
    field->setText("ab");
    std::vector<std::string> ended;
    field->onEndEdit().addListener(Delegate<void(const std::string&)>::withKey(
        DelegateKey::named(this, "end"), [&](const std::string& t) { ended.push_back(t); }));
    press({400, 300});
    release({400, 300});
    EXPECT_TRUE(field->isFocused());
    // Gaining focus puts the caret behind the existing text.
    EXPECT_EQ(field->caretPosition(), 2);
    // Moves the caret between a and b, so the typed characters must land there and not at the end.
    Input::pressKey("Left");
    frame();
    Input::releaseKey("Left");
    Input::typeText(
        "\xe4\xb8\xad"
        "x");
    frame();
    EXPECT_EQ(field->text(),
              "a\xe4\xb8\xad"
              "xb");
    EXPECT_EQ(field->caretPosition(), 3);
    // Deletion and typing arrive in the same frame and the deletion comes first. Removing x leaves
    // three characters, so y, z and w fit and v is dropped.
    Input::pressKey("Backspace");
    Input::typeText("yzwv");  // the limit keeps six characters
    frame();
    Input::releaseKey("Backspace");
    EXPECT_EQ(field->text(), "a\xe4\xb8\xadyzwb");
    // The field shows its content through the label, which must follow the edits.
    EXPECT_EQ(label->text(), field->text());
    Input::pressKey("Return");
    frame();
    Input::releaseKey("Return");
    frame();
    EXPECT_FALSE(field->isFocused());
    // Return ends the edit, and losing focus afterwards must not report it a second time.
    EXPECT_EQ(ended, std::vector<std::string>{"a\xe4\xb8\xadyzwb"});
}

TEST_F(UiEventTest, PhysicsRaycasterHitsCollidersThroughTheHookWithThePressCamera) {
    Camera* camera = makeCamera("Main");
    camera->gameObject()->addComponent<PhysicsRaycaster>();
    GameObject* monster = GameObject::create("Monster");
    monster->addComponent<EventLog>(&log);
    Ray seen;
    // Stands in for the collider search: whatever the ray, it answers with the monster 10 units
    // along. The ray is kept to check how the raycaster built it.
    ColliderHooks::setRaycast([&](const Ray& ray, float, int) -> std::optional<RaycastHit> {
        seen = ray;
        return RaycastHit{monster, ray.point(10), 10, {}, nullptr};
    });
    press({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"Monster:enter", "Monster:down"}));
    // Handlers need the camera of the press to turn screen points into world points.
    EXPECT_EQ(monster->getComponent<EventLog>()->lastCamera, camera);
    EXPECT_TRUE(Vector3::approximately(seen.direction, {0, 0, 1}));
    // The UI on the overlay sits above the world.
    add<Image>("Panel", {-300, -200, 100, 100});
    // The panel now covers this point and hides the monster, so the pointer leaves it although it
    // did not move.
    release({100, 100});
    EXPECT_EQ(log.back(), "Monster:exit");
}

TEST_F(UiEventTest, PhysicsRaycasterFindsBoxCollidersUnderTheCameraPoint) {
    Camera* camera = makeCamera("Main");
    // The size is half the visible height: 6 units over 600 pixels. The crate at (2, 1) thus
    // appears at (600, 400), reaching 50 pixels to each side.
    camera->setOrthographicSize(3);  // 100 pixels per unit, the screen centre over (0, 0)
    auto* raycaster = camera->gameObject()->addComponent<PhysicsRaycaster>();
    GameObject* crate = GameObject::create("Crate");
    crate->transform()->setPosition({2, 1, 0});
    crate->addComponent<BoxCollider>();
    crate->addComponent<EventLog>(&log);
    // Primitives get their colliders from the physics side.
    Primitive::create(PrimitiveType::Quad, "Floor")->transform()->setPosition({-2, 0, 0});
    press({600, 400});
    EXPECT_EQ(log, (std::vector<std::string>{"Crate:enter", "Crate:down"}));
    EXPECT_EQ(crate->getComponent<EventLog>()->lastCamera, camera);
    release({600, 400});

    // Asks the raycaster directly, without input or frames. The count is checked with EXPECT
    // because ASSERT returns without a value and cannot be used in a lambda that returns one.
    auto hitAt = [&](Vector2 screen) -> std::string {
        std::vector<RaycastResult> results;
        raycaster->raycast(screen, results);
        if (results.empty()) return "";
        EXPECT_EQ(results.size(), 1u);
        return results[0].gameObject->name();
    };
    // (645, 445) is just inside the crate's corner at (650, 450), (660, 400) just outside, and the
    // screen centre lies between crate and floor.
    const std::pair<Vector2, const char*> points[] = {
        {{600, 400}, "Crate"}, {{645, 445}, "Crate"}, {{660, 400}, ""},
        {{200, 300}, "Floor"}, {{400, 300}, ""},
    };
    for (auto [screen, name] : points)
        EXPECT_EQ(hitAt(screen), name) << screen.x << "," << screen.y;
    std::vector<RaycastResult> results;
    raycaster->raycast({600, 400}, results);
    ASSERT_EQ(results.size(), 1u);
    // The ray meets the near face, half a unit in front of the crate's centre.
    EXPECT_TRUE(Vector3::approximately(results[0].worldPosition, {2, 1, -0.5f}));
    // Distance counts from the camera's near plane: 10 units to the centre, less 0.3 for the plane
    // and 0.5 for half the box.
    EXPECT_NEAR(results[0].distance, 10 - 0.3f - 0.5f, 1e-3f);

    // Layers the camera does not draw, or that the raycaster does not listen to, are not hit.
    crate->setLayer(3);
    // Draws everything but layer 3, where the crate now is.
    camera->setCullingMask(Camera::kEverything & ~(1 << 3));
    EXPECT_EQ(hitAt({600, 400}), "");
    // Restored first, so that the next miss can only be due to the event mask.
    camera->setCullingMask(Camera::kEverything);
    raycaster->setEventMask(1 << 0);
    EXPECT_EQ(hitAt({600, 400}), "");
}

TEST_F(UiEventTest, LayoutGroupsPlaceTheirChildren) {
    auto* row = add<GameObject>("Row", {0, 0, 300, 40});
    auto* h = row->addComponent<HorizontalLayoutGroup>();
    h->padding = {10, 10, 5, 5};
    h->spacing = 10;
    h->childControlWidth = true;
    // Without expansion the children keep their preferred widths and the space left over stays
    // empty.
    h->childForceExpandWidth = false;
    for (int i = 0; i < 3; ++i) {
        add<Image>("C" + std::to_string(i), {0, 0, 10, 10}, row)
            ->gameObject()
            ->addComponent<LayoutElement>()
            ->preferredWidth = 50.0f + 10 * i;
    }
    add<Image>("Ignored", {0, 0, 10, 10}, row)
        ->gameObject()
        ->addComponent<LayoutElement>()
        ->ignoreLayout = true;
    // Runs the layout at once, without waiting for a frame; the grid below shows the other way.
    h->setLayout();
    auto leftOf = [](GameObject* parent, const char* name) {
        auto* rt = RectTransform::of(parent->transform()->find(name)->gameObject());
        return rt->offsetMin().x;
    };
    // The widths are 50, 60 and 70. After a padding of 10 the first starts at 10, the second at 10
    // + 50 + 10 = 70 and the third at 70 + 60 + 10 = 140. The ignored child takes no space.
    EXPECT_EQ(leftOf(row, "C0"), 10);
    EXPECT_EQ(leftOf(row, "C1"), 70);
    EXPECT_EQ(leftOf(row, "C2"), 140);
    EXPECT_EQ(RectTransform::of(row->transform()->find("C2")->gameObject())->rect().width, 70);

    auto* grid = add<GameObject>("Grid", {0, 0, 250, 250});
    auto* g = grid->addComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 10};
    for (int i = 0; i < 5; ++i) add<Image>("G" + std::to_string(i), {0, 0, 1, 1}, grid);
    // Two cells and a gap take 210 of the 250 available; a third would need 320.
    EXPECT_EQ(g->columnsFor(5), 2);
    frame();
    auto* fifth = RectTransform::of(grid->transform()->find("G4")->gameObject());
    // The fifth cell starts the third row. Its top is 2 * (50 + 10) = 120 below the grid's top,
    // and its lower edge another 50 below that.
    EXPECT_EQ(fifth->offsetMin(), (Vector2{0, -170}));
    EXPECT_EQ(fifth->rect().width, 100);
    // A single row holds the five cells in as many columns, whatever the width.
    g->constraint = GridConstraint::FixedRowCount;
    g->constraintCount = 1;
    EXPECT_EQ(g->columnsFor(5), 5);
}

TEST_F(UiEventTest, CameraCanvasDrawsInItsCameraAndHitsThroughIt) {
    // Switches the overlay canvas off, so the camera's pass is the one thing drawn and the one
    // thing to hit.
    canvas->gameObject()->setActive(false);
    Camera* uiCamera = makeCamera("UICamera");
    uiCamera->setOrthographicSize(3);
    uiCamera->setClearFlags(CameraClearFlags::Depth);
    auto* root = GameObject::create("UIRoot");
    auto* cameraCanvas = root->addComponent<Canvas>();
    cameraCanvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    cameraCanvas->setWorldCamera(uiCamera);
    // The distance in front of the camera at which the canvas lies; it comes back as the z of the
    // drawn points.
    cameraCanvas->setPlaneDistance(5);
    root->addComponent<GraphicRaycaster>();
    RectTransform::of(root);
    auto* button = GameObject::create("Button");
    // With false the local values are kept, so the button is placed relative to its new parent.
    button->transform()->setParent(root->transform(), false);
    RectTransform::of(button)->setSizeDelta({100, 50});
    RectTransform::of(button)->setAnchoredPosition({200, 0});
    button->addComponent<Image>();
    button->addComponent<EventLog>(&log);
    frame();
    ASSERT_EQ(drawn().passes.size(), 1u);
    const CameraPass& pass = drawn().passes[0];
    EXPECT_EQ(pass.clearFlags, CameraClearFlags::Depth);
    ASSERT_EQ(pass.commands.size(), 1u);
    // The canvas fills the camera's view: UI units are screen pixels again.
    EXPECT_NEAR(pass.commands[0].positions[0].x, 400 + 200 - 50, 1e-2);
    // The button's centre is at (600, 300) and it measures 100 by 50, so the first corner, top
    // left, is (550, 325).
    EXPECT_NEAR(pass.commands[0].positions[0].y, 300 + 25, 1e-2);
    EXPECT_NEAR(pass.commands[0].positions[0].z, 5, 1e-3);
    press({620, 310});
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down"}));
    EXPECT_EQ(button->getComponent<EventLog>()->lastCamera, uiCamera);
    Vector2 local;
    ASSERT_TRUE(RectTransform::screenPointToLocalPointInRectangle(*RectTransform::of(button),
                                                                  {620, 310}, uiCamera, local));
    // The pressed point (620, 310) measured from the button's centre.
    EXPECT_NEAR(local.x, 20, 1e-2);
    EXPECT_NEAR(local.y, 10, 1e-2);
}

// Without its camera a screen point can no longer be placed on the canvas. The drag must end once,
// in order, instead of going on with a camera that is gone.
TEST_F(UiEventTest, ACameraDestroyedDuringADragEndsTheDrag) {
    canvas->gameObject()->setActive(false);
    Camera* uiCamera = makeCamera("UICamera");
    uiCamera->setOrthographicSize(3);
    auto* root = GameObject::create("UIRoot");
    auto* cameraCanvas = root->addComponent<Canvas>();
    cameraCanvas->setRenderMode(RenderMode::ScreenSpaceCamera);
    cameraCanvas->setWorldCamera(uiCamera);
    root->addComponent<GraphicRaycaster>();
    RectTransform::of(root);
    auto* track = GameObject::create("Slider");
    track->transform()->setParent(root->transform(), false);
    RectTransform::of(track)->setSizeDelta({200, 20});
    track->addComponent<Image>();
    track->addComponent<EventLog>(&log, true);
    auto* slider = track->addComponent<Slider>();
    slider->setMaxValue(10);
    frame();
    press({350, 300});
    moveTo({450, 300});
    // The drag is running and has moved the slider before the camera goes, so a later change of
    // value would be noticed.
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4);
    // Cleared so that the counts at the end cover just what follows the loss of the camera.
    log.clear();
    engine::Object::destroy(uiCamera->gameObject());
    frame();
    moveTo({380, 300});
    moveTo({300, 300});
    release({300, 300});
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4);  // no longer follows a pointer it cannot place
    // Later moves and the release must not report a second end.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Slider:end"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Slider:drag"), 0);
}

// An exception from one handler or listener is logged and goes no further, so it must not stop
// others on the same object or leave the event system with a half-done press.
TEST_F(UiEventTest, AFailingHandlerIsLoggedWithItsTracebackAndTheOthersStillRun) {
    std::vector<std::string> traces;
    std::size_t listener =
        Log::addListener([&](const std::string&, const std::string& stackTrace, LogType type) {
            // Keeps the tracebacks of exceptions and passes over ordinary messages.
            if (type == LogType::Exception) traces.push_back(stackTrace);
        });
    auto* button = add<Image>("Button", {0, 0, 100, 40});
    // Added before EventLog, so its failure on pointer down comes while EventLog still waits for
    // the same event.
    button->gameObject()->addComponent<FailingHandler>();
    button->gameObject()->addComponent<EventLog>(&log);
    auto* clicks = button->gameObject()->addComponent<Button>();
    int clicked = 0;
    // Registered before the counting listener, which must still be called after this one throws.
    clicks->onClick().addListener(Delegate<void()>::withKey(
        DelegateKey::named(this, "fails"), [] { throw std::runtime_error("listener broke"); }));
    clicks->onClick().addListener(
        Delegate<void()>::withKey(DelegateKey::named(this, "counts"), [&] { ++clicked; }));
    press({400, 300});
    release({400, 300});
    press({400, 300});
    release({400, 300});
    // The listener refers to a local vector, so it is removed before the checks, which may leave
    // the test early.
    Log::removeListener(listener);
    // Both presses and clicks went through: the event system's state stayed whole.
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:select",
                                             "Button:up", "Button:click", "Button:down",
                                             "Button:up", "Button:click"}));
    EXPECT_EQ(clicked, 2);
    // Two clicks, each with one failing handler and one failing listener.
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_NE(traces[0].find("panel.lua:7: in function 'onDown'"), std::string::npos);
    EXPECT_TRUE(logged("event handler on Button failed: panel.lua:7: attempt to index a nil"));
    EXPECT_TRUE(logged("event listener failed: listener broke"));
}

// References within the copied hierarchy must lead to the copied objects; otherwise the new button
// would tint the image of the old dialog.
TEST_F(UiEventTest, InstantiatedCopiesPointTheirReferencesInsideTheCopy) {
    auto* dialog = add<GameObject>("Dialog", {0, 0, 300, 200});
    auto* okImage = add<Image>("Ok", {0, -50, 80, 30}, dialog);
    auto* ok = okImage->gameObject()->addComponent<Button>();
    ok->setTargetGraphic(okImage);
    auto* outsideImage = add<Image>("Outside", {200, 0, 20, 20});
    auto* check =
        add<Image>("Check", {0, 50, 20, 20}, dialog)->gameObject()->addComponent<Toggle>();
    // Target and group lie outside the dialog, so the copy has to share them with the original.
    check->setTargetGraphic(outsideImage);
    auto* group = GameObject::create("Group")->addComponent<ToggleGroup>();
    check->setGroup(group);

    GameObject* copy = GameObject::instantiate(*dialog, canvas->transform());
    ASSERT_TRUE(copy);
    GameObject* copiedOk = copy->transform()->find("Ok")->gameObject();
    auto* copiedButton = copiedOk->getComponent<Button>();
    ASSERT_TRUE(copiedButton);
    // The child keeps its name in the copy, so it can be looked up by "Ok" and compared with its
    // own image.
    EXPECT_EQ(copiedButton->targetGraphic(), copiedOk->getComponent<Image>());
    EXPECT_NE(copiedButton->targetGraphic(), okImage);
    auto* copiedCheck = copy->transform()->find("Check")->gameObject()->getComponent<Toggle>();
    // References outside the copied hierarchy keep their target.
    EXPECT_EQ(copiedCheck->targetGraphic(), outsideImage);
    EXPECT_EQ(copiedCheck->group(), group);
    // The original is untouched.
    EXPECT_EQ(ok->targetGraphic(), okImage);
}

TEST_F(UiEventTest, TemplatesNameTheComponentsAndTheirFields) {
    // Templates name classes as text, so the classes must be registered before one is built.
    RenderClasses::registerAll();
    UiClasses::registerAll();
    // Classes are named both in full, as "engine.ui.Image", and in short form, as "Button". The
    // "ref" is a path to an object, from which the field takes the component it needs. The last
    // field holds a bad value on purpose.
    auto prefab = Prefab::parse(R"({"name": "Dialog", "components": [
          {"class": "RectTransform", "fields": {"sizeDelta": [300, 200]}},
          {"class": "Canvas", "fields": {"overrideSorting": true, "sortingOrder": 99}}],
        "children": [
          {"name": "Ok", "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [80, 30],
                                                  "anchoredPosition": [0, -50]}},
            {"class": "engine.ui.Image", "fields": {"color": [1, 0, 0], "type": 2,
                                                    "fillAmount": 0.5}},
            {"class": "Button", "fields": {"interactable": false,
                                           "targetGraphic": {"ref": "Dialog/Ok"}}}]},
          {"name": "Title", "components": [
            {"class": "RectTransform", "fields": {"sizeDelta": [300, 40]}},
            {"class": "Text", "fields": {"text": "Hello", "fontSize": 20, "alignment": 4,
                                         "raycastTarget": false, "verticalOverflow": 7}}]}]})",
                                "template Dialog");
    ASSERT_TRUE(prefab);
    GameObject* dialog = prefab->instantiate(canvas->transform());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getComponent<Canvas>()->sortingOrder(), 99);
    GameObject* ok = dialog->transform()->find("Ok")->gameObject();
    auto* image = ok->getComponent<Image>();
    ASSERT_TRUE(image);
    // The template gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(image->type(), ImageType::Filled);
    EXPECT_EQ(image->fillAmount(), 0.5f);
    auto* button = ok->getComponent<Button>();
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(button->targetGraphic(), image);
    // The dialog sits at the canvas centre (400, 300) and the button 50 below it.
    EXPECT_TRUE(Vector3::approximately(ok->transform()->position(), {400, 250, 0}));
    auto* title = dialog->transform()->find("Title")->gameObject()->getComponent<Text>();
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->fontSize(), 20);
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    EXPECT_FALSE(title->raycastTarget());
    // The value 7 is out of range, so the field keeps its default, the problem is logged and the
    // rest of the template still loads.
    EXPECT_EQ(title->verticalOverflow(), VerticalWrapMode::Truncate);
    EXPECT_TRUE(logged("field verticalOverflow: 7 is not one of the 2 choices"));
    auto* object = GameObject::create("Named");
    EXPECT_TRUE(dynamic_cast<Camera*>(object->addComponent("engine.Camera")));
    EXPECT_TRUE(ComponentRegistry::find("engine.ui.ScrollRect"));
    // Registration is shared by the process, so it is undone here for the tests that follow.
    ComponentRegistry::clear(ComponentModule::EngineCore);
    ComponentRegistry::clear(ComponentModule::EngineUI);
}
