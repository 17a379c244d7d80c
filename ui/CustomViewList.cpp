/*
 * Slides a content panel between its open position and one full extent outside it. Start checks
 * the references, ties both buttons to onClick and lets init place the content. A click switches
 * the mask on, starts the slide and flips isExpand; when the slide ends, onTweenBack switches the
 * mask off and deactivates a hidden panel. isExpand therefore names the state being moved to, not
 * the one reached.
 */
#include "ui/CustomViewList.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "ui/SwipeHelpers.h"

namespace {

const engine::ComponentRegistration<CustomViewList> registration(engine::ComponentModule::MainGame,
                                                                 "CustomViewList");

}  // namespace

void CustomViewList::Start() {
    // The first missing reference is reported, and nothing is hooked up or placed in that case.
    const char* missing = !rtContent   ? "CustomViewList rtContent 不能为空！！！"
                          : !btnHide   ? "CustomViewList btnHide 不能为空！！！"
                          : !btnExpend ? "CustomViewList btnExpend 不能为空！！！"
                          : !mask      ? "CustomViewList mask 不能为空！！！"
                                       : nullptr;
    if (missing) {
        engine::Log::error(missing);
        return;
    }
    // The handlers hold a Ref instead of a bare this, so a click that comes after the list is gone
    // does nothing.
    engine::Ref<CustomViewList> self(this);
    auto click =
        engine::Delegate<void()>::withKey(engine::DelegateKey::named(this, "viewList"), [self] {
            if (CustomViewList* list = self.get()) list->onClick();
        });
    btnHide->onClick().addListener(click);
    btnExpend->onClick().addListener(click);
    mask->setEnabled(false);
    init();
}

void CustomViewList::init() {
    engine::RectTransform* content = rtContent.get();
    if (!content) return;
    // The corner is the one the panel grows from: top left by default, bottom left for VerUp, top
    // right for HorLeft. Anchors and pivot share it, so the open position is always (0, 0).
    engine::Vector2 corner{0, 1};
    if (listType == ListType::VerUp) corner = {0, 0};
    if (listType == ListType::HorLeft) corner = {1, 1};
    content->setAnchorMin(corner);
    content->setAnchorMax(corner);
    content->setPivot(corner);
    content->setAnchoredPosition({0, 0});
    content->gameObject()->setActive(isExpand);
    showButtons(isExpand);
}

void CustomViewList::showButtons(bool expanded) {
    if (engine::Button* expand = btnExpend.get()) expand->gameObject()->setActive(!expanded);
    if (engine::Button* hide = btnHide.get()) hide->gameObject()->setActive(expanded);
}

// The offset points against the opening direction: a VerDown panel 300 high hides at (0, 300),
// just above its open place.
engine::Vector2 CustomViewList::getHidePos() const {
    const engine::RectTransform* content = rtContent.get();
    if (!content) return {};
    const engine::Rect size = content->rect();
    switch (listType) {
        case ListType::VerDown:
            return {0, size.height};
        case ListType::VerUp:
            return {0, -size.height};
        case ListType::HorLeft:
            return {size.width, 0};
        case ListType::HorRight:
            return {-size.width, 0};
    }
    return {};
}

float CustomViewList::getDuration(bool expanding) const {
    const engine::RectTransform* content = rtContent.get();
    // A speed of zero or less gives a zero duration and avoids the division.
    if (!content || speed <= 0) return 0;
    const bool horizontal = listType == ListType::HorLeft || listType == ListType::HorRight;
    const engine::Vector2 at = content->anchoredPosition();
    const float moved = std::abs(horizontal ? at.x : at.y);
    const float extent = horizontal ? content->rect().width : content->rect().height;
    // Just the distance left is timed, so a reversed slide keeps its speed. With a height of 300,
    // a speed of 500 and the panel at y = 100, expanding takes 0.2 s and hiding 0.4 s.
    return (expanding ? moved : extent - moved) / speed;
}

void CustomViewList::onClick() {
    if (!rtContent || !mask) return;
    mask->setEnabled(true);
    if (isExpand) {
        onHide();
    } else {
        onExpand();
    }
    // onHide and onExpand don't read the flag, but onTweenBack goes by it when the slide ends.
    isExpand = !isExpand;
}

void CustomViewList::slide(engine::Vector2 to, float duration) {
    engine::RectTransform* content = rtContent.get();
    // A slide still running would keep pulling the content towards its old target.
    swipe::stopTweens(*content);
    engine::Ref<CustomViewList> self(this);
    tweener = engine::Tweens::anchorPos(content, to, duration).onComplete([self] {
        if (CustomViewList* list = self.get()) list->onTweenBack();
    });
}

void CustomViewList::onHide() {
    if (!rtContent) return;
    slide(getHidePos(), getDuration(false));
    showButtons(false);
}

void CustomViewList::onExpand() {
    engine::RectTransform* content = rtContent.get();
    if (!content) return;
    swipe::stopTweens(*content);
    // Inactive content starts from the hidden position. Content caught halfway through hiding is
    // still active and turns back from where it is, which is also why the duration is computed
    // after this block.
    if (!content->gameObject()->activeSelf()) {
        content->gameObject()->setActive(true);
        content->setAnchoredPosition(getHidePos());
    }
    slide({0, 0}, getDuration(true));
    showButtons(true);
}

void CustomViewList::onTweenBack() {
    if (engine::Mask* shown = mask.get()) shown->setEnabled(false);
    if (!isExpand) {
        if (engine::RectTransform* content = rtContent.get())
            content->gameObject()->setActive(false);
    }
}
