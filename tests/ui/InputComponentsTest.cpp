/*
 * Simulates mouse and keyboard input frame by frame and checks which callbacks the button, toggle
 * and listener components raise. The fixture puts a raycaster on the canvas and creates an event
 * system, then tests place a target at the screen's centre and use `moveTo`, `press`, `hold` and
 * `release`. Each of these helpers runs frames itself, because a change of input is noticed when a
 * frame is processed. Button events are collected in `notes` in the order they arrive; the other
 * tests keep their own records.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "support/UiFixture.h"
#include "ui/MyButton.h"
#include "ui/MyToggle.h"
#include "ui/UIEventListener.h"
#include "ui/UILongBeatEventListener.h"
#include "ui/UILongEventListener.h"

using namespace engine;

class InputComponentsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Input::reset();
        // Pointer events need both a raycaster to find the object under the mouse and an event
        // system to send them.
        canvas->gameObject()->addComponent<GraphicRaycaster>();
        GameObject::create("EventSystem")->addComponent<EventSystem>();
        Input::setMousePosition(kCentre);
        frame();
    }
    void TearDown() override {
        Input::reset();
        UiTest::TearDown();
    }
    GameObject* target(const std::string& name = "Target") {
        // Centred on the canvas and 100 wide and high, so kCentre hits it and kOutside misses it.
        return add<Image>(name, {0, 0, 100, 100})->gameObject();
    }
    void moveTo(Vector2 at) {
        Input::setMousePosition(at);
        frame();
    }
    void press(int button = 0) {
        // Press and release each get a frame of their own, so they are not folded into one.
        Input::pressMouseButton(button);
        frame();
    }
    void release(int button = 0) {
        Input::releaseMouseButton(button);
        frame();
    }
    // About `seconds` of holding, in frames of 1/60 s.
    void hold(double seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a product just below a whole number
        // loses no frame: 1.6 s gives 96 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) frame(1.0 / 60);
    }
    MyButton* button(GameObject* object) {
        auto* b = object->addComponent<MyButton>();
        b->onClick().addListener(note("click"));
        b->onLongClick().addListener(note("long"));
        b->onDown().addListener(note("down"));
        b->onUp().addListener(note("up"));
        b->onEnter().addListener(note("enter"));
        b->onExit().addListener(note("exit"));
        return b;
    }
    Delegate<void()> note(std::string what) {
        // The key joins the fixture and the word, giving the six listeners of a button distinct
        // identities.
        return Delegate<void()>::withKey(DelegateKey::named(this, what),
                                         [this, what] { notes.push_back(what); });
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(notes.begin(), notes.end(), what));
    }

    static constexpr Vector2 kCentre{400, 300};
    static constexpr Vector2 kOutside{750, 50};
    std::vector<std::string> notes;
};

TEST_F(InputComponentsTest, ButtonLongClicksAfterItsWaitOnceOrRepeatedly) {
    struct Case {
        bool repeat;
        double held;
        int longClicks;
    };
    // The rows bracket the wait: 1.4 s is too short and 1.6 s is enough. A repeating button has
    // fired twice by 3.1 s, while without repetition there is one long click at most.
    const Case cases[] = {{false, 1.6, 1}, {true, 3.1, 2}, {false, 1.4, 0}, {true, 1.6, 1}};
    for (const Case& c : cases) {
        notes.clear();
        GameObject* object = target();
        button(object)->onLongContinue = c.repeat;
        moveTo(kCentre);
        press();
        hold(c.held);
        release();
        EXPECT_EQ(count("long"), c.longClicks) << c.held << " repeat " << c.repeat;
        EXPECT_EQ(count("down"), 1);
        EXPECT_EQ(count("up"), 1);
        // A long press does not swallow the ordinary click, in contrast to UILongEventListener.
        EXPECT_EQ(count("click"), 1);
        Object::destroy(object);
        // Running a frame away from the centre lets the destruction take effect and makes the next
        // row begin with a fresh enter.
        moveTo(kOutside);
    }
}

TEST_F(InputComponentsTest, ButtonIgnoresSecondaryButtonsAndReportsHoverWhenNotInteractable) {
    auto* b = button(target());
    moveTo(kCentre);
    press(1);
    // Two seconds would be ample for a long click with the primary button; here not even a down is
    // noted.
    hold(2);
    release(1);
    EXPECT_EQ(notes, std::vector<std::string>{"enter"});
    b->setInteractable(false);
    moveTo(kOutside);
    moveTo(kCentre);
    press();
    release();
    // Hover events still arrive on a button that cannot be used, but the press and release add
    // nothing.
    EXPECT_EQ(notes, (std::vector<std::string>{"enter", "exit", "enter"}));
}

TEST_F(InputComponentsTest, SubmittingTheSelectedButtonClicksAndShowsThePressedLookAWhile) {
    GameObject* object = target();
    auto* b = button(object);
    auto* look = object->getComponent<Image>();
    b->setTargetGraphic(look);
    // Submission goes to the selected object, so the mouse plays no part in this click.
    EventSystem::current()->setSelectedGameObject(object);
    Input::pressKey("Return");
    // The key has to be down while a frame runs, or the press would go unnoticed.
    frame();
    Input::releaseKey("Return");
    EXPECT_EQ(count("click"), 1);
    EXPECT_EQ(look->drawnColor(), b->colors().pressedColor);
    // The pressed look lasts one fade, then fades to the selected one.
    hold(3 * b->colors().fadeDuration);
    EXPECT_EQ(look->drawnColor(), b->colors().selectedColor);

    b->setInteractable(false);
    Input::pressKey("Return");
    frame();
    Input::releaseKey("Return");
    EXPECT_EQ(count("click"), 1) << "a button that cannot be used is not submitted";
}

TEST_F(InputComponentsTest, DisablingTheButtonEndsTheLongPressWatch) {
    auto* b = button(target());
    moveTo(kCentre);
    press();
    b->setEnabled(false);
    hold(2);
    // The mouse button is still held here. Enabling the component again must not resume the old
    // watch, though each hold alone exceeds the wait.
    b->setEnabled(true);
    hold(2);
    EXPECT_EQ(count("long"), 0);
    EXPECT_FALSE(b->isDown());
}

TEST_F(InputComponentsTest, ToggleKeepsTheLastCallbackAndShowsItsLook) {
    GameObject* object = target();
    auto* on = GameObject::create("On");
    auto* off = GameObject::create("Off");
    auto* toggle = object->addComponent<MyToggle>();
    toggle->select = on;
    toggle->unselect = off;
    // The first frame brings the two look objects in line with the toggle's initial off state.
    frame();
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    std::vector<std::string> calls;
    toggle->AddListener([&](bool, MyToggle*) { calls.push_back("first"); });
    // Adding a second listener replaces the first, so the change below produces one call, not two.
    toggle->AddListener([&](bool value, MyToggle* from) {
        EXPECT_EQ(from, toggle);
        calls.push_back(value ? "second on" : "second off");
    });
    toggle->setIsOn(true);
    EXPECT_EQ(calls, std::vector<std::string>{"second on"});
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
}

TEST_F(InputComponentsTest, ListenerPassesTheObjectAndThePointerData) {
    GameObject* object = target();
    auto* listener = UIEventListener::Get(object);
    // Asking again returns the component already on the object, so handlers set through one call
    // are kept by the next.
    EXPECT_EQ(UIEventListener::Get(object), listener);
    std::vector<std::string> seen;
    auto shape = [&](std::string name) {
        // `name` is captured by value because the returned handler outlives this call; `seen` is
        // shared by reference so that all handlers write to one list.
        return [&seen, object, name](const UIEventListener::Arguments& args) {
            std::string text = name + ":" + std::to_string(args.size());
            // The type is tested first because any_cast to a reference or value throws on a
            // mismatch.
            if (!args.empty() && args[0].type() == typeid(GameObject*)) {
                text += std::any_cast<GameObject*>(args[0]) == object ? " object" : " other";
            }
            if (args.size() > 1 && args[1].type() == typeid(PointerEventData*)) text += " data";
            seen.push_back(text);
        };
    };
    listener->onClick = shape("click");
    listener->onDown = shape("down");
    listener->onUp = shape("up");
    listener->onEnter = shape("enter");
    listener->onExit = shape("exit");
    moveTo(kCentre);
    press();
    release();
    moveTo(kOutside);
    // Up comes before click. Enter and exit carry just the object, while down, up and click add
    // the pointer data.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"enter:1 object", "down:2 object data", "up:2 object data",
                                        "click:2 object data", "exit:1 object"}));
}

TEST_F(InputComponentsTest, DragOnAClickOnlyListenerScrollsTheViewAround) {
    auto* view = add<Image>("View", {0, 0, 200, 200})->gameObject();
    auto* scroll = view->addComponent<ScrollRect>();
    // Content 600 high in a view of 200 leaves room to scroll, and the item at its middle lies
    // under the mouse.
    auto* content = add<GameObject>("Content", {0, 0, 200, 600}, view);
    scroll->setContent(RectTransform::of(content));
    scroll->setHorizontal(false);
    auto* item = add<Image>("Item", {0, 0, 100, 50}, content)->gameObject();
    int clicks = 0;
    // The listener has no drag handler of its own, and it must not keep the drag from the
    // surrounding scroll view.
    UIEventListener::Get(item)->onClick = [&](const UIEventListener::Arguments&) { ++clicks; };
    float before = RectTransform::of(content)->anchoredPosition().y;
    moveTo(kCentre);
    press();
    // Ten steps of 10 pixels, a frame each, give the event system a movement that grows to 100
    // pixels, enough to count as a drag and cancel the click.
    for (int i = 1; i <= 10; ++i) moveTo({kCentre.x, kCentre.y + i * 10.0f});
    release();
    EXPECT_NE(RectTransform::of(content)->anchoredPosition().y, before);
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputComponentsTest, LongListenerTellsAClickFromALongPress) {
    struct Case {
        double held;
        int clicks, longClicks;
    };
    // A hold yields either a click or a long click, not both; the limit lies somewhere between 0.4
    // and 1.2 s.
    for (const Case& c : {Case{0.4, 1, 0}, Case{1.2, 0, 1}}) {
        GameObject* object = target();
        auto* listener = UILongEventListener::Get(object);
        EXPECT_EQ(UILongEventListener::Get(object), listener);
        int clicks = 0, longClicks = 0;
        listener->onClick = [&](const UIEventListener::Arguments& a) {
            // This listener calls its click handler without arguments, unlike UIEventListener.
            EXPECT_TRUE(a.empty());
            ++clicks;
        };
        listener->onLongClick = [&](const UIEventListener::Arguments&) { ++longClicks; };
        moveTo(kCentre);
        press();
        hold(c.held);
        release();
        EXPECT_EQ(clicks, c.clicks) << c.held;
        EXPECT_EQ(longClicks, c.longClicks) << c.held;
        // The handlers refer to this row's local counters, so the object has to go before those
        // leave scope.
        Object::destroy(object);
        frame();
    }
}

TEST_F(InputComponentsTest, BeatListenerBeatsOnPressAfterHalfASecondThenEveryTenth) {
    auto* listener = UILongBeatEventListener::Get(target());
    std::vector<double> beats;
    double pressedAt = 0;
    listener->callBack = [&] { beats.push_back(Time::realtimeSinceStartup() - pressedAt); };
    moveTo(kCentre);
    // `press` runs one frame of 1/30 s before the first beat is stamped, so the start is set that
    // much ahead and the first beat comes out near 0.
    pressedAt = Time::realtimeSinceStartup() + 1.0 / 30;
    press();
    hold(0.75);
    release();
    // No beat may follow the release; another half second would reveal one as a fifth entry.
    hold(0.5);
    // An assertion that ends the test, since the loop below indexes four entries.
    ASSERT_EQ(beats.size(), 4u);
    // The beat due at 0.8 s falls after the 0.75 s hold. The tolerance of 0.04 s allows for beats
    // landing on frame boundaries.
    const double expected[] = {0, 0.5, 0.6, 0.7};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(beats[i], expected[i], 0.04) << i;
    EXPECT_EQ(listener->beatCount, 0);
}

TEST_F(InputComponentsTest, TemplatesNameTheWidgetsByClass) {
    for (const char* name : {"MyButton", "MyToggle", "UIEventListener", "UILongEventListener",
                             "UILongBeatEventListener", "SimpleBg", "SimpleSprite"}) {
        auto* object = GameObject::create(name);
        object->addComponent<Image>();
        EXPECT_NE(object->addComponent(name), nullptr) << name;
    }
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}
