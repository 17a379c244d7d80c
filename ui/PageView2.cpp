/*
 * Turns drags on its object, or calls to move, into scrolls of the first child by one page of grid
 * cells. A drag stores its start point, its end picks a direction, and moveTo either tweens the
 * content to getPos or bounces it through moveEdge. nCurPage changes only when a page tween
 * finishes or SetPage jumps, and isMoving holds off new drags and move calls until a completion
 * callback or Clear resets it. The content and its grid are looked up on first need and then
 * cached.
 */
#include "ui/PageView2.h"

#include <cmath>

#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InvisibleGraphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/Empty4Raycast.h"
#include "ui/SwipeHelpers.h"

namespace {

const engine::ComponentRegistration<PageView2> registration(engine::ComponentModule::MainGame,
                                                            "PageView2");

}  // namespace

void PageView2::Start() {
    // A drag needs a graphic to hit, so an object with neither an InvisibleGraphic nor an Image
    // gets an Empty4Raycast.
    if (!gameObject()->getComponent<engine::InvisibleGraphic>() &&
        !gameObject()->getComponent<engine::Image>())
        gameObject()->addComponent<Empty4Raycast>();
    UIEventListener* listener = UIEventListener::Get(gameObject());
    // Both handlers hold a Ref and test it on each event, so one that arrives after the view is
    // gone does nothing.
    engine::Ref<PageView2> self(this);
    listener->onBeginDrag = [self](const UIEventListener::Arguments& list) {
        PageView2* view = self.get();
        if (const auto* data = view ? swipe::pointerAt(list, 0) : nullptr)
            view->downPoint = data->position;
    };
    listener->onEndDrag = [self](const UIEventListener::Arguments& list) {
        if (PageView2* view = self.get()) view->onEndDrag(list);
    };
    rt = engine::Ref<engine::RectTransform>(engine::RectTransform::of(gameObject()));
}

void PageView2::AddBeginMoveListener(std::function<void(std::int32_t)> callback) {
    beginMoveFunc = std::move(callback);
}

void PageView2::AddEndMoveListener(std::function<void(std::int32_t, std::int32_t)> callback) {
    endMoveFunc = std::move(callback);
}

engine::RectTransform* PageView2::content() {
    // Anchors and pivot go to the top left corner because getPos measures its offsets from there.
    // This runs once, on the first call that finds a child; until then nothing is cached and the
    // next call looks again.
    if (!_rtContent && transform()->childCount() > 0) {
        auto* rect = engine::RectTransform::of(transform()->child(0)->gameObject());
        rect->setAnchorMin({0, 1});
        rect->setAnchorMax({0, 1});
        rect->setPivot({0, 1});
        rect->setAnchoredPosition({0, 0});
        _rtContent = engine::Ref<engine::RectTransform>(rect);
    }
    return _rtContent.get();
}

engine::GridLayoutGroup* PageView2::group() {
    if (!_group) {
        if (engine::RectTransform* rect = content())
            _group = engine::Ref<engine::GridLayoutGroup>(
                rect->gameObject()->getComponent<engine::GridLayoutGroup>());
    }
    return _group.get();
}

float PageView2::cellSize() {
    engine::GridLayoutGroup* grid = group();
    if (!grid) return 0;
    return nType == PageView2Type::horizontal ? grid->cellSize.x : grid->cellSize.y;
}

std::int32_t PageView2::GetPageCount() const {
    if (nMoveCount <= 0) return 0;
    // Rounds up so that a partly filled last page counts: 9 cells at 4 per page give (9 + 3) / 4 =
    // 3 pages.
    return (cellCount + nMoveCount - 1) / nMoveCount;
}

engine::Vector2 PageView2::getPos(std::int32_t nPage) {
    engine::GridLayoutGroup* grid = group();
    if (!grid) return {};
    const bool horizontal = nType == PageView2Type::horizontal;
    const float spacing = horizontal ? grid->spacing.x : grid->spacing.y;
    const float padding = horizontal ? grid->padding.left : grid->padding.top;
    // With padding 5, cells of 100, spacing 10 and 4 cells a page, page 2 lies at 5 + 8 * 110 =
    // 885. The content moves against the reading direction, so that is x = -885 when horizontal
    // and y = 885 when vertical.
    const float d = padding + static_cast<float>(nPage * nMoveCount) * (cellSize() + spacing);
    return horizontal ? engine::Vector2{-d, 0} : engine::Vector2{0, d};
}

void PageView2::onEndDrag(const UIEventListener::Arguments& list) {
    const engine::PointerEventData* data = swipe::pointerAt(list, 0);
    if (!data || isMoving) return;
    const engine::Vector2 delta = data->position - downPoint;
    // Positive means forward: a drag to the left, or towards larger y when vertical. A horizontal
    // delta of -50 gives 50 and turns to the next page, while exactly 20 either way does nothing.
    const float along = nType == PageView2Type::horizontal ? -delta.x : delta.y;
    if (along > kSwipe) {
        isMoving = true;
        moveTo(nCurPage + 1);
    } else if (along < -kSwipe) {
        isMoving = true;
        moveTo(nCurPage - 1);
    }
}

// True goes back a page and false goes forward.
void PageView2::move(bool b) {
    if (isMoving) return;
    isMoving = true;
    moveTo(b ? nCurPage - 1 : nCurPage + 1);
}

// Does not test isMoving itself; onEndDrag and move check and set it first. With 3 pages, a
// request for page 3 or -1 bounces and reports -1 to the begin listener.
void PageView2::moveTo(std::int32_t nPage) {
    if (nPage > GetPageCount() - 1) {
        begin(-1);
        moveEdge(false);
        return;
    }
    if (nPage < 0) {
        begin(-1);
        moveEdge(true);
        return;
    }
    begin(nPage);
    engine::RectTransform* rect = content();
    if (!rect || nSpeed <= 0) return;
    const engine::Vector2 target = getPos(nPage);
    const float duration =
        (target - rect->anchoredPosition()).magnitude() / static_cast<float>(nSpeed);
    engine::Ref<PageView2> self(this);
    engine::Tweens::anchorPos(rect, target, duration).onComplete([self, nPage] {
        PageView2* view = self.get();
        if (!view) return;
        // The listener runs with nCurPage already updated but isMoving still set, so a move call
        // made from inside it is ignored.
        const std::int32_t previous = view->nCurPage;
        view->nCurPage = nPage;
        view->end(nPage, previous);
        view->isMoving = false;
    });
}

void PageView2::moveEdge(bool isLeft) {
    engine::RectTransform* rect = content();
    if (!rect || nSpeed <= 0) return;
    // The content is pushed half a cell in the direction of the drag and springs back. Cells of
    // 100 at speed 600 give a push of 50 lasting 200 / 600, about 0.33 seconds.
    const float half = 0.5f * cellSize();
    const engine::Vector3 punch = nType == PageView2Type::horizontal
                                      ? engine::Vector3{isLeft ? half : -half, 0, 0}
                                      : engine::Vector3{0, isLeft ? -half : half, 0};
    engine::Ref<PageView2> self(this);
    engine::Tweens::punchPosition(rect->transform(), punch,
                                  2 * cellSize() / static_cast<float>(nSpeed), 1, 1)
        .onComplete([self] {
            PageView2* view = self.get();
            if (!view) return;
            view->end(view->nCurPage, -1);
            view->isMoving = false;
        });
}

// Jumps without a tween and calls both listeners before returning, with nCurPage already changed.
// The repeat test comes before the clamp, so asking for page 5 of 3 while on page 2 still
// repositions and notifies. Without cells the clamp yields -1.
std::int32_t PageView2::SetPage(std::int32_t nPage) {
    if (nPage == nCurPage) return nPage;
    if (engine::GridLayoutGroup* grid = group()) grid->setLayout();
    if (nPage > GetPageCount() - 1) nPage = GetPageCount() - 1;
    if (engine::RectTransform* rect = content()) rect->setAnchoredPosition(getPos(nPage));
    const std::int32_t previous = nCurPage;
    nCurPage = nPage;
    begin(nPage);
    end(nPage, previous);
    return nPage;
}

void PageView2::Clear() {
    if (engine::RectTransform* rect = content()) swipe::stopTweens(*rect);
    // Reset by hand rather than left to the completion callback of a tween that was just stopped.
    isMoving = false;
}
