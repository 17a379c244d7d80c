/*
 * Checks three views that slide or fold open and shut, by invoking their buttons or calls and
 * stepping time until the motion should be over. Durations come from the remaining distance and
 * the speed, so the tests compare both the computed time and the place reached. They also check
 * what is switched on or off at each end, such as buttons, masks and whole objects. Motions live
 * in one shared tween store, which is emptied before and after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/motion/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "support/UiFixture.h"
#include "ui/CustomViewList.h"
#include "ui/CustomViewList1.h"
#include "ui/PkCustomView.h"

class ExpandingListsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Tweens::reset();
    }
    void TearDown() override {
        engine::Tweens::reset();
        UiTest::TearDown();
    }
    // Frames of 0.05 s for about `seconds`.
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest count of frames, since a quotient like 0.15 / 0.05 may
        // come out just below 3 and would otherwise lose a frame.
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i) frame(0.05);
    }
    CustomViewList* viewList(bool withMask) {
        auto* root = add<engine::GameObject>("viewList", {0, 0, 200, 300});
        auto* list = root->addComponent<CustomViewList>();
        auto* content = add<engine::GameObject>("content", {0, 0, 200, 300}, root);
        list->rtContent = engine::Ref<engine::RectTransform>(engine::RectTransform::of(content));
        list->btnExpend = engine::Ref<engine::Button>(add<engine::Button>("expand", {}, root));
        list->btnHide = engine::Ref<engine::Button>(add<engine::Button>("hide", {}, root));
        if (withMask) list->mask = engine::Ref<engine::Mask>(root->addComponent<engine::Mask>());
        // One frame lets the list set itself up, so its references, the mask among them, must be
        // filled in before it.
        frame();
        return list;
    }
    static float contentY(CustomViewList* list) { return list->rtContent->anchoredPosition().y; }
};

// The content is 300 high and moves at 500 per second, so a full slide takes 0.6 s. Turning back
// at about y 100 takes just 100 / 500 = 0.2 s, which the run of 0.3 s covers. The mask is on while
// the content moves and off again once it is fully open.
TEST_F(ExpandingListsTest, TheViewListSlidesAtItsSpeedAndTurnsBackFromWhereItStands) {
    CustomViewList* list = viewList(true);
    EXPECT_FALSE(list->mask->enabled());
    EXPECT_FALSE(list->btnExpend->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(list->getDuration(false), 0.6f);

    list->btnHide->onClick().invoke();
    EXPECT_FALSE(list->isExpand);
    EXPECT_TRUE(list->mask->enabled());
    EXPECT_TRUE(list->btnExpend->gameObject()->activeSelf());
    while (contentY(list) < 100) frame(0.01);
    EXPECT_NEAR(list->getDuration(true), contentY(list) / 500, 1e-4);

    list->btnExpend->onClick().invoke();
    EXPECT_TRUE(list->isExpand);
    run(0.3);
    EXPECT_NEAR(contentY(list), 0, 0.01);
    EXPECT_FALSE(list->mask->enabled());
    EXPECT_TRUE(list->btnHide->gameObject()->activeSelf());

    // The click toggles the list, which is open here, so it slides shut. At y 300 the content is
    // hidden as well.
    list->onClick();
    run(0.7);
    EXPECT_NEAR(contentY(list), 300, 0.01);
    EXPECT_FALSE(list->rtContent->gameObject()->activeSelf());
}

// A list without its mask logs the fault and does not react to its buttons, so it stays open.
TEST_F(ExpandingListsTest, AViewListWithoutItsMaskStaysInert) {
    CustomViewList* list = viewList(false);
    EXPECT_TRUE(logged("CustomViewList mask 不能为空！！！"));
    list->btnHide->onClick().invoke();
    EXPECT_TRUE(list->isExpand);
}

TEST_F(ExpandingListsTest, ItemsFlyOutIntoTheirGridAndBackIntoThePivot) {
    auto* root = add<engine::GameObject>("items", {0, 0, 300, 300});
    for (int i = 0; i < 5; ++i) add<engine::GameObject>("i" + std::to_string(i), {}, root);
    auto* pivot = add<engine::GameObject>("pivot", {-100, 50, 10, 10});
    auto* list = root->addComponent<CustomViewList1>();
    list->listType = CustomViewList1::ListType::HorRightDown;
    list->rawCount = 2;
    list->pivotGo = engine::Ref<engine::GameObject>(pivot);
    std::vector<bool> reports;
    list->tweenBackFunc = [&reports](bool expanded, engine::GameObject*) {
        reports.push_back(expanded);
    };
    frame();
    // Items are 50 wide and the step is 55, so 5 lies between them. With 2 per row, index 4 is row
    // 2, column 0, at (0, -110); rows go down, hence the minus.
    const std::vector<std::pair<int, engine::Vector2>> cells = {
        {0, {0, 0}}, {1, {55, 0}}, {2, {0, -55}}, {4, {0, -110}}};
    for (auto [index, at] : cells) EXPECT_EQ(list->getPos(index), at) << index;
    EXPECT_EQ(list->_childList.size(), 5u);
    EXPECT_EQ(list->_childList[3]->sizeDelta(), (engine::Vector2{50, 50}));

    // The list begins open, so the first call folds it. The second comes while items are still
    // moving and is refused, which is why a single report follows.
    EXPECT_TRUE(list->Excute({}));
    EXPECT_FALSE(list->Excute({}));
    run(0.6);
    EXPECT_FALSE(list->IsMoving());
    EXPECT_EQ(reports, (std::vector<bool>{false}));
    EXPECT_FALSE(root->activeSelf());
    EXPECT_NEAR(list->_childList[4]->transform()->position().x, pivot->transform()->position().x,
                0.01);

    EXPECT_TRUE(list->Excute({}));
    run(0.6);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(reports, (std::vector<bool>{false, true}));
    EXPECT_NEAR(list->_childList[1]->transform()->localPosition().x, 55, 0.01);

    // With no items there is nothing to wait for: the report comes within the call itself, without
    // another frame.
    auto* empty = add<engine::GameObject>("empty", {})->addComponent<CustomViewList1>();
    bool reported = false;
    empty->tweenBackFunc = [&reported](bool, engine::GameObject*) { reported = true; };
    frame();
    EXPECT_TRUE(empty->Excute({}));
    EXPECT_TRUE(reported);
}

// The end position lies 145 away from the start, so at 500 per second hiding takes 0.29 s. After
// 0.2 s the object is still active; after 0.35 s it is off and the content is back at the start
// height of 80.
TEST_F(ExpandingListsTest, ThePkViewHidesFromItsEndInItsDistanceOverItsSpeed) {
    auto* object = add<engine::GameObject>("pk", {0, 0, 100, 100});
    auto* view = object->addComponent<PkCustomView>();
    EXPECT_EQ(view->startpos, (engine::Vector2{110, 80}));
    view->rtContent->setAnchoredPosition(view->endpos);
    EXPECT_FLOAT_EQ(view->getDuration(true), 145.0f / 500);
    view->ShowView(false);
    run(0.2);
    EXPECT_TRUE(object->activeSelf());
    run(0.15);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_NEAR(view->rtContent->anchoredPosition().y, 80, 0.01);
}
