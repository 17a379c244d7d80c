/*
 * Exercises five small interface helpers: a tap reporter, a rolling reel, a delayed appearance,
 * change-reporting setters and a list of object references. Behaviours that depend on time or
 * input are moved on by frame, with mouse state set through press and release. Input, script and
 * global state are reset before each test, so no button, script machine or flag carries over from
 * an earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "engine/platform/Input.h"
#include "engine/scene/Prefab.h"
#include "engine/ui/ScrollRect.h"
#include "support/UiFixture.h"
#include "ui/Delay.h"
#include "ui/ElementList.h"
#include "ui/GuideTrigger.h"
#include "ui/OnLineGetReward.h"
#include "ui/SetPropertyUtilityExt.h"

class SmallBehavioursTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Input::reset();
        LuaManager::reset();
        GlobalVar::reset();
    }
    void TearDown() override {
        engine::Input::reset();
        UiTest::TearDown();
    }
    // The object is hidden before the component is added, so no callback can be due before all
    // five are set. The callbacks write into the caller's vector by reference, so it has to
    // outlive the trigger.
    GuideTrigger* trigger(std::vector<std::string>& calls) {
        auto* object = add<engine::GameObject>("guide", {0, 0, 100, 100});
        object->setActive(false);
        auto* guide = object->addComponent<GuideTrigger>();
        auto note = [&calls](const char* what) {
            return [&calls, what](engine::GameObject*) { calls.push_back(what); };
        };
        guide->enableCallBack = note("enable");
        guide->disableCallBack = note("disable");
        guide->destroyCallBack = note("destroy");
        guide->clickSelfCallBack = note("self");
        guide->clickOtherCallBack = note("other");
        return guide;
    }
    // The frame after the input change is what lets components see it; without it a press and its
    // release would fall into the same frame.
    void press(engine::Vector2 at) {
        engine::Input::setMousePosition(at);
        engine::Input::pressMouseButton(0);
        frame();
    }
    void release() {
        engine::Input::releaseMouseButton(0);
        frame();
    }
};

// The point (400, 300) lies on the guide and (10, 10) beside it. A tap while the guide is hidden
// reports nothing, and a button held for three frames still gives a single "self".
TEST_F(SmallBehavioursTest, TheGuideTriggerReportsEachNewTapOnceWhileShown) {
    std::vector<std::string> calls;
    GuideTrigger* guide = trigger(calls);
    press({400, 300});
    release();
    EXPECT_TRUE(calls.empty());

    guide->gameObject()->setActive(true);
    press({400, 300});
    frame();
    frame();
    release();
    press({10, 10});
    release();
    EXPECT_EQ(calls, (std::vector<std::string>{"enable", "self", "other"}));

    // Without a script machine the hide is logged and not reported, and a destroy is silent.
    guide->gameObject()->setActive(false);
    EXPECT_TRUE(logged("Lua已经销毁"));
    engine::Object::destroyImmediate(guide->gameObject());
    EXPECT_EQ(calls.size(), 3u);
}

// One frame moves the reel by 0.125, so eight frames reach 1 and the ninth wraps round to 0.
TEST_F(SmallBehavioursTest, TheRewardReelRollsForItsTimeAndHides) {
    auto* object = add<engine::GameObject>("reel", {0, 0, 100, 100});
    auto* content = add<engine::GameObject>("content", {0, 0, 100, 1000}, object);
    auto* scroll = object->addComponent<engine::ScrollRect>();
    scroll->setContent(engine::RectTransform::of(content));
    auto* reel = object->addComponent<OnLineGetReward>();
    reel->lenght = 10;
    scroll->setVerticalNormalizedPosition(0);
    frame(1.0 / 60);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.125f, 1e-4);
    for (int i = 0; i < 7; ++i) frame(1.0 / 60);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);
    frame(1.0 / 60);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);
    // Nine frames have passed, and 140 more end at about 2.48 s. That is enough for the expected
    // 2.23 s, and a reel that fails to hide ends the loop instead of running on.
    for (int i = 0; i < 140 && object->activeSelf(); ++i) frame(1.0 / 60);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_NEAR(engine::Time::time(), 2.2 + 2.0 / 60, 0.05);

    auto* bare = add<engine::GameObject>("bare", {0, 0, 10, 10});
    // Without a ScrollRect beside it the component has nothing to roll and logs an error.
    bare->addComponent<OnLineGetReward>();
    EXPECT_TRUE(logged("rtscroll 不能为空！！！"));
}

// The component is added while the object is hidden, so the next setActive(true) counts as its
// first showing: the object hides itself again and the wait begins.
TEST_F(SmallBehavioursTest, DelayShowsItsObjectASecondAfterItIsShown) {
    auto* object = add<engine::GameObject>("late", {0, 0, 10, 10});
    object->setActive(false);
    auto* delay = object->addComponent<Delay>();
    object->setActive(true);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_TRUE(delay->hasDelay);
    for (int i = 0; i < 5; ++i) frame(0.1);
    EXPECT_FALSE(object->activeSelf());
    // Shown again while the wait runs: at once, and no second wait.
    object->setActive(true);
    EXPECT_TRUE(object->activeSelf());
    // Together with the first 0.5 s this makes 1.1 s, past the one-second wait. The pending call
    // has then run, cleared hasDelay and left the object visible.
    for (int i = 0; i < 6; ++i) frame(0.1);
    EXPECT_TRUE(object->activeSelf());
    EXPECT_FALSE(delay->hasDelay);
    EXPECT_FALSE(delay->isInvoking("DelayFunc"));
}

// A setter returns true just when the new value differs, and stores it then. Alpha counts as part
// of a colour, and two empty references are equal, so setting empty over empty is no change.
TEST_F(SmallBehavioursTest, PropertySettersReportAChange) {
    engine::Color colour{1, 0, 0, 1};
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(colour, {1, 0, 0, 1}));
    EXPECT_TRUE(SetPropertyUtilityExt::SetColor(colour, {1, 0, 0, 0.5f}));
    EXPECT_EQ(colour.a, 0.5f);

    auto* a = add<engine::GameObject>("a", {});
    auto* b = add<engine::GameObject>("b", {});
    engine::Ref<engine::GameObject> current;
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, engine::Ref<engine::GameObject>()));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, engine::Ref<engine::GameObject>(a)));
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, engine::Ref<engine::GameObject>(a)));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, engine::Ref<engine::GameObject>(b)));
    EXPECT_EQ(current.get(), b);
}

// References are stored as paths in the template and have to be resolved for each copy; otherwise
// two panels would share the children of one.
TEST_F(SmallBehavioursTest, AnElementListFilledOnATemplatePointsIntoEachCopy) {
    auto prefab = engine::Prefab::parse(R"({"name": "Panel", "components": [
        {"class": "ElementList", "fields": {"elementList": [
            {"ref": "Panel/Title"}, {"ref": "Panel/Close"}, {"ref": "Panel/Gone"}]}}],
        "children": [{"name": "Title"}, {"name": "Close"}]})",
                                        "template Panel");
    ASSERT_NE(prefab, nullptr);
    for (int copy = 0; copy < 2; ++copy) {
        engine::GameObject* panel = prefab->instantiate(nullptr);
        auto* list = panel->getComponent<ElementList>();
        ASSERT_NE(list, nullptr);
        // The unresolved third entry keeps its slot, so the positions scripts use do not shift.
        ASSERT_EQ(list->elementList.size(), 3u);
        EXPECT_EQ(list->elementList[0].get(), panel->transform()->find("Title")->gameObject());
        EXPECT_EQ(list->elementList[1].get(), panel->transform()->find("Close")->gameObject());
        // A reference the template cannot resolve reads as nil for the scripts.
        EXPECT_EQ(list->elementList[2].get(), nullptr);
        // Copying a live panel has to redirect the references as well, so the new list points to
        // the new Title and not to that of the source panel.
        engine::GameObject* again = engine::GameObject::instantiate(*panel);
        EXPECT_EQ(again->getComponent<ElementList>()->elementList[0].get(),
                  again->transform()->find("Title")->gameObject());
    }
}
