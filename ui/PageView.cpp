/*
 * Runs a row of items as a carousel. Reset gathers the active children, sizes and scales them and
 * centres one; the pointer listeners set up in Start measure a swipe and call move, which slides
 * the content while one item shrinks and the next grows. isMoving blocks further moves until the
 * slide completes and the index is updated, whereas setting curIndex cuts the slide short and
 * jumps. Positions come from getPosByIndex, so childSize and the layout's spacing must be set
 * before Reset.
 */
#include "ui/PageView.h"

#include <cmath>

#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "ui/SwipeHelpers.h"

namespace {

const engine::ComponentRegistration<PageView> registration(engine::ComponentModule::MainGame,
                                                           "PageView");

}  // namespace

void PageView::Start() {
    UIEventListener* listener = UIEventListener::Get(gameObject());
    // The callbacks hold a Ref because the listener may still call them when the view is gone.
    engine::Ref<PageView> self(this);
    listener->onDown = [self](const UIEventListener::Arguments& list) {
        PageView* view = self.get();
        if (const auto* data = view ? swipe::pointerAt(list, 1) : nullptr)
            view->downPoint = data->position;
    };
    listener->onUp = [self](const UIEventListener::Arguments& list) {
        if (PageView* view = self.get()) view->onUp(list);
    };
    Reset(_curIndex);
}

// Looked up on first use and cached; while there is no "Content" child the result is null and the
// search is repeated on the next call.
engine::RectTransform* PageView::content() {
    if (!_rtContent) {
        if (engine::Transform* found = transform()->find("Content"))
            _rtContent =
                engine::Ref<engine::RectTransform>(engine::RectTransform::of(found->gameObject()));
    }
    return _rtContent.get();
}

engine::HorizontalLayoutGroup* PageView::layout() {
    if (!_grouplayout) {
        if (engine::RectTransform* rect = content())
            _grouplayout = engine::Ref<engine::HorizontalLayoutGroup>(
                rect->gameObject()->getComponent<engine::HorizontalLayoutGroup>());
    }
    return _grouplayout.get();
}

// With a view 300 wide, items 100 wide and spacing 10, item 0 gives 150 - 50 = 100 and item 2
// gives 150 - (20 + 200 + 50) = -120.
float PageView::getPosByIndex(std::int32_t index) {
    const float spacing = layout() ? layout()->spacing : 0;
    const float viewWidth = engine::RectTransform::of(gameObject())->rect().width;
    return viewWidth * 0.5f - (static_cast<float>(index) * spacing +
                               static_cast<float>(index) * childSize.x + childSize.x * 0.5f);
}

void PageView::Reset(std::int32_t defaultIndex) {
    childList.clear();
    engine::RectTransform* rect = content();
    if (!rect) return;
    if (engine::HorizontalLayoutGroup* group = layout()) group->setLayout();
    engine::Transform* parent = rect->transform();
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        engine::GameObject* child = parent->child(i)->gameObject();
        if (!child->activeSelf()) continue;
        auto* element = child->getComponent<engine::LayoutElement>();
        if (!element) element = child->addComponent<engine::LayoutElement>();
        element->preferredWidth = childSize.x;
        element->preferredHeight = childSize.y;
        // count() is the number of items gathered so far, so indices skip inactive children.
        const float scale = count() == defaultIndex ? 1 : shrinkScale;
        child->transform()->setLocalScale({scale, scale, scale});
        childList.emplace_back(child);
    }
    rect->setAnchoredPosition({getPosByIndex(defaultIndex), rect->anchoredPosition().y});
}

void PageView::onUp(const UIEventListener::Arguments& list) {
    const engine::PointerEventData* data = swipe::pointerAt(list, 1);
    if (!data) return;
    const float delta = data->position.x - downPoint.x;
    // Dragging right brings in the previous item, dragging left the next; a distance of exactly
    // kSwipe does nothing.
    if (delta > kSwipe) {
        move(false);
    } else if (delta < -kSwipe) {
        move(true);
    }
}

void PageView::scaleItem(std::int32_t index, float scale, float duration) {
    if (index < 0 || index >= count()) return;
    engine::GameObject* item = childList[index].get();
    if (!item) return;
    if (duration <= 0) {
        item->transform()->setLocalScale({scale, scale, scale});
    } else {
        engine::Tweens::scale(item->transform(), {scale, scale, scale}, duration);
    }
}

void PageView::move(bool moveforward) {
    if (isMoving) return;
    const std::int32_t next = _curIndex + (moveforward ? 1 : -1);
    if (next < 0 || next >= count()) return;
    engine::RectTransform* rect = content();
    // speed is the divisor below and starts at 0, so no move happens until it is set.
    if (!rect || speed <= 0) return;
    // Constant speed over the distance between centres: 100 wide with spacing 10 at speed 220
    // takes 0.5 s.
    const float duration = std::abs(getPosByIndex(_curIndex) - getPosByIndex(next)) / speed;
    scaleItem(_curIndex, shrinkScale, duration);
    scaleItem(next, 1, duration);
    isMoving = true;
    engine::Ref<PageView> self(this);
    engine::Tweens::anchorPos(rect, {getPosByIndex(next), rect->anchoredPosition().y}, duration)
        .onComplete([self, next] {
            PageView* view = self.get();
            if (!view) return;
            view->isMoving = false;
            // _curIndex keeps the old item during the slide, and callBack hears of the new one
            // when it ends.
            view->setCurIndex(next);
        });
}

// Records and reports the index without moving anything; the callers position the content.
void PageView::setCurIndex(std::int32_t value) {
    _curIndex = value;
    if (callBack) callBack(value);
}

void PageView::stopTweens() {
    if (engine::RectTransform* rect = content()) swipe::stopTweens(*rect);
    for (auto& item : childList) {
        if (engine::GameObject* object = item.get()) engine::Tweens::kill(object->transform());
    }
    // Cleared here because a slide cut short could otherwise leave move blocked.
    isMoving = false;
}

void PageView::curIndex(std::int32_t value) {
    if (value < 0 || value >= count()) return;
    stopTweens();
    if (value != _curIndex) {
        scaleItem(_curIndex, shrinkScale, 0);
        scaleItem(value, 1, 0);
    }
    // Runs for an unchanged index too, so callBack fires and the content is centred again.
    setCurIndex(value);
    if (engine::RectTransform* rect = content())
        rect->setAnchoredPosition({getPosByIndex(value), rect->anchoredPosition().y});
}

// Stops the motion only; childList and the current index stay.
void PageView::Clear() {
    stopTweens();
}
