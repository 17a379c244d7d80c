/*
 * Tests two paging views: a carousel that centres one item, and a grid that moves by whole pages.
 * Gestures go through the views' event listeners, tweens then run frame by frame, and callbacks
 * record the pages reached. Tweens are shared by the whole program, so they are cleared around
 * each test. A test that needs the end of a move has to call settle before it looks at the
 * position.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/motion/Tweens.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/PointerEventData.h"
#include "support/UiFixture.h"
#include "ui/PageView.h"
#include "ui/PageView2.h"

// Swipes as the pointer listener hands them over, and frames until the tweens are done.
class PageViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // A tween left from an earlier test would otherwise keep activeCount above zero and move
        // time-dependent results.
        engine::Tweens::reset();
    }
    void TearDown() override {
        engine::Tweens::reset();
        UiTest::TearDown();
    }
    void settle() {
        // The limit of 120 frames, or 6 seconds of tween time, keeps a tween that does not end
        // from hanging the test.
        for (int i = 0; i < 120 && engine::Tweens::activeCount() > 0; ++i) frame(0.05);
    }
    static UIEventListener* listener(engine::Component* view) {
        return UIEventListener::Get(view->gameObject());
    }
    // A press at x and a release at x + dx.
    void swipe(PageView* view, float dx) {
        data.position = {300, 300};
        // Press and release pass the object first and the event second; the drag handlers below
        // take them the other way round.
        listener(view)->onDown({std::any(view->gameObject()), std::any(&data)});
        data.position = {300 + dx, 300};
        listener(view)->onUp({std::any(view->gameObject()), std::any(&data)});
    }
    void drag(PageView2* view, engine::Vector2 delta) {
        // The event is a member handed over by pointer, so the later position is written into the
        // same object.
        data.position = {300, 300};
        listener(view)->onBeginDrag({std::any(&data), std::any(view->gameObject())});
        data.position = engine::Vector2{300, 300} + delta;
        listener(view)->onEndDrag({std::any(&data), std::any(view->gameObject())});
    }
    PageView* carousel(int items) {
        auto* root = add<engine::GameObject>("carousel", {0, 0, 600, 300});
        auto* content = add<engine::GameObject>("Content", {0, 0, 1200, 300}, root);
        content->addComponent<engine::HorizontalLayoutGroup>()->spacing = 20;
        for (int i = 0; i < items; ++i)
            add<engine::GameObject>("item" + std::to_string(i), {0, 0, 200, 200}, content);
        auto* view = root->addComponent<PageView>();
        view->childSize = {200, 200};
        view->speed = 1000;
        view->callBack = [this](std::int32_t index) { indexes.push_back(index); };
        // The frame lets the view start and lay out its children with the values set above.
        frame();
        return view;
    }
    PageView2* grid(PageView2Type type) {
        auto* root = add<engine::GameObject>("grid", {0, 0, 440, 300});
        auto* content = add<engine::GameObject>("content", {0, 0, 1400, 300}, root);
        auto* layout = content->addComponent<engine::GridLayoutGroup>();
        layout->cellSize = {100, 100};
        layout->spacing = {10, 10};
        layout->padding.left = 5;
        layout->padding.top = 5;
        auto* view = root->addComponent<PageView2>();
        view->nType = type;
        view->cellCount = 10;
        view->AddBeginMoveListener([this](std::int32_t page) { begins.push_back(page); });
        view->AddEndMoveListener([this](std::int32_t page, std::int32_t previous) {
            ends.push_back({page, previous});
        });
        frame();
        return view;
    }
    float contentX(engine::Component* view) {
        // Both builders add the content as the first child, so this works for either view.
        return engine::RectTransform::of(view->transform()->child(0)->gameObject())
            ->anchoredPosition()
            .x;
    }

    engine::PointerEventData data;
    std::vector<std::int32_t> indexes;
    std::vector<std::int32_t> begins;
    std::vector<std::pair<std::int32_t, std::int32_t>> ends;
};

TEST_F(PageViewTest, TheCarouselCentresItsCurrentItemAndSwipesToTheNeighbour) {
    PageView* view = carousel(5);
    // Centring a 200 wide item in 600 leaves 200 on its left. Each further item is 200 + 20 along,
    // so index 2 gives 200 - 2 * 220 = -240.
    EXPECT_FLOAT_EQ(view->getPosByIndex(0), 200);
    EXPECT_FLOAT_EQ(view->getPosByIndex(2), -240);
    EXPECT_FLOAT_EQ(contentX(view), 200);
    EXPECT_FLOAT_EQ(view->childList[1]->transform()->localScale().x, 0.5f);

    // A swipe of 15 is too short to start a move, while 25 is enough.
    swipe(view, -15);
    EXPECT_FALSE(view->isMoving);
    swipe(view, -25);
    EXPECT_TRUE(view->isMoving);
    settle();
    EXPECT_FALSE(view->isMoving);
    EXPECT_EQ(view->curIndex(), 1);
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{1}));
    EXPECT_NEAR(contentX(view), -20, 0.01);
    EXPECT_NEAR(view->childList[1]->transform()->localScale().x, 1, 1e-4);
    EXPECT_NEAR(view->childList[0]->transform()->localScale().x, 0.5f, 1e-4);

    view->curIndex(4);
    // The last item has no neighbour on that side, so the same swipe does nothing; the opposite
    // one still works.
    swipe(view, -25);
    EXPECT_FALSE(view->isMoving);
    swipe(view, 25);
    EXPECT_TRUE(view->isMoving);
}

TEST_F(PageViewTest, SettingTheIndexDuringAMoveStopsItAndJumps) {
    PageView* view = carousel(5);
    swipe(view, -25);
    // One short frame leaves the move under way when the index is set.
    frame(0.05);
    view->curIndex(3);
    EXPECT_FALSE(view->isMoving);
    EXPECT_FLOAT_EQ(contentX(view), view->getPosByIndex(3));
    // Running on shows that the stopped tween does not pull the content away afterwards, nor
    // report index 1.
    settle();
    EXPECT_FLOAT_EQ(contentX(view), view->getPosByIndex(3));
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{3}));
    swipe(view, 25);
    settle();
    EXPECT_EQ(view->curIndex(), 2);
}

TEST_F(PageViewTest, TheGridPagesByWholePagesAndBouncesAtItsEnds) {
    PageView2* view = grid(PageView2Type::horizontal);
    // A page is four cells of 100 + 10, so 440 wide, and the padding of 5 comes on top: -(5 + 2 *
    // 440) = -885. Ten cells at four a page need three pages.
    EXPECT_EQ(view->getPos(2), (engine::Vector2{-885, 0}));
    EXPECT_EQ(view->GetPageCount(), 3);
    // The view starts without a page, at -1, so page 0 is set first and the reports of that step
    // are cleared.
    EXPECT_EQ(view->SetPage(0), 0);
    begins.clear();
    ends.clear();

    drag(view, {30, 0});
    EXPECT_TRUE(view->isMoving);
    // Dragging back from page 0 announces -1 as its target. The content overshoots its rest
    // position of -5 and returns, and the end report then names page 0 with -1 as the previous
    // page.
    EXPECT_EQ(begins, (std::vector<std::int32_t>{-1}));
    frame(0.1);
    EXPECT_GT(contentX(view), -5);
    settle();
    EXPECT_EQ(ends, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, -1}}));
    EXPECT_FALSE(view->isMoving);
    EXPECT_NEAR(contentX(view), -5, 0.01);

    drag(view, {-30, 0});
    settle();
    EXPECT_EQ(view->nCurPage, 1);
    EXPECT_EQ(ends.back(), (std::pair<std::int32_t, std::int32_t>{1, 0}));
    EXPECT_NEAR(contentX(view), -445, 0.01);
}

TEST_F(PageViewTest, SetPageClampsToTheLastPageAndIgnoresTheCurrentOne) {
    PageView2* view = grid(PageView2Type::horizontal);
    // Page 7 is clamped to the last index, 2. The move is immediate, so both listeners have run
    // and the position is final without a frame.
    EXPECT_EQ(view->SetPage(7), 2);
    EXPECT_EQ(begins, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(ends, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, -1}}));
    EXPECT_FLOAT_EQ(contentX(view), -885);
    EXPECT_EQ(view->SetPage(2), 2);
    EXPECT_EQ(begins.size(), 1u);
}

TEST_F(PageViewTest, AVerticalGridGoesOnWhenDraggedUpwards) {
    PageView2* view = grid(PageView2Type::vertical);
    view->SetPage(0);
    drag(view, {0, 30});
    settle();
    EXPECT_EQ(view->nCurPage, 1);
    // A drag of 10 is too short to turn the page.
    drag(view, {0, 10});
    EXPECT_FALSE(view->isMoving);
    // Passing true goes back, here from page 1 to page 0.
    view->move(true);
    settle();
    EXPECT_EQ(view->nCurPage, 0);
}
