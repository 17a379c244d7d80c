/*
 * Lays out the active children in a grid and moves them between their cells and a pivot. Setup
 * gathers and places the items, and must run again when the children change. Excute toggles the
 * state and starts one tween per item; itemArrived counts the arrivals, and the last one clears
 * isMoving and calls tweenBackFunc. While isMoving is set, Excute refuses further toggles.
 */
#include "ui/CustomViewList1.h"

#include <algorithm>

#include "engine/motion/Tweens.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

const engine::ComponentRegistration<CustomViewList1> registration(engine::ComponentModule::MainGame,
                                                                  "CustomViewList1");

}  // namespace

void CustomViewList1::Start() {
    Setup();
}

void CustomViewList1::OnDestroy() {
    stopItems();
}

void CustomViewList1::stopItems() {
    for (auto& item : _childList) {
        if (engine::RectTransform* rect = item.get()) engine::Tweens::kill(rect->transform());
    }
}

engine::Vector2 CustomViewList1::getPos(std::int32_t index) const {
    // A rawCount of zero or less is treated as one, which keeps the divisions below valid.
    const std::int32_t perLine = std::max(1, rawCount);
    // r is the line and k the place in it, both from zero: index 5 with 3 per line gives r = 8 / 3
    // - 1 = 1 and k = 2.
    const std::int32_t r = (index + perLine) / perLine - 1;
    const std::int32_t k = index % perLine;
    const float a = static_cast<float>(r) * (cellSize.x + space.x);
    const float b = static_cast<float>(r) * (cellSize.y + space.y);
    const float c = static_cast<float>(k) * (cellSize.x + space.x);
    const float d = static_cast<float>(k) * (cellSize.y + space.y);
    // The Ver kinds put lines side by side along x and fill them along y; the Hor kinds do the
    // reverse. With 55 per step, index 5 from above lands at (55, -110) for VerDownRight and at
    // (110, -55) for HorRightDown.
    switch (listType) {
        case ListType::VerDownLeft:
            return {-a, -d};
        case ListType::VerDownRight:
            return {a, -d};
        case ListType::VerUpLeft:
            return {-a, d};
        case ListType::VerUpRight:
            return {a, d};
        case ListType::HorLeftUp:
            return {-c, b};
        case ListType::HorLeftDown:
            return {-c, -b};
        case ListType::HorRightUp:
            return {c, b};
        case ListType::HorRightDown:
            return {c, -b};
    }
    return {};
}

void CustomViewList1::Setup() {
    // Must come before the clear, after which the old items can no longer be reached.
    stopItems();
    isMoving = false;
    _childList.clear();
    engine::Transform* own = transform();
    for (std::size_t i = 0; i < own->childCount(); ++i) {
        engine::GameObject* child = own->child(i)->gameObject();
        // Inactive children take no cell and leave no gap, since the index counts gathered items.
        if (!child->activeSelf()) continue;
        auto* rect = engine::RectTransform::of(child);
        rect->setSizeDelta(cellSize);
        _childList.emplace_back(rect);
    }
    // Newly gathered children weren't covered by the first call, and a running tween would move
    // them off the places set below.
    stopItems();
    engine::GameObject* pivot = pivotGo.get();
    for (std::size_t i = 0; i < _childList.size(); ++i) {
        engine::Transform* item = _childList[i]->transform();
        if (isExpand) {
            const engine::Vector2 at = getPos(static_cast<std::int32_t>(i));
            item->setLocalPosition({at.x, at.y, 0});
        } else if (pivot) {
            // Cells are local positions, but the pivot may sit elsewhere in the hierarchy, so it
            // is matched in world space. With no pivot the items stay where they are.
            item->setPosition(pivot->transform()->position());
        }
    }
    gameObject()->setActive(isExpand);
}

bool CustomViewList1::Excute(const UIEventListener::Arguments&) {
    if (isMoving) return false;
    if (isExpand) {
        doHide();
    } else {
        DoExpand();
    }
    // A collapsed list may be inactive, so it is switched on for its items to be seen flying out.
    gameObject()->setActive(true);
    return true;
}

void CustomViewList1::reportBack() {
    if (tweenBackFunc) tweenBackFunc(isExpand, gameObject());
}

void CustomViewList1::DoExpand() {
    isExpand = true;
    // Without items no tween would ever finish, so the end is reported at once and isMoving stays
    // false.
    if (_childList.empty()) {
        reportBack();
        return;
    }
    isMoving = true;
    engine::Ref<CustomViewList1> self(this);
    for (std::size_t i = 0; i < _childList.size(); ++i) {
        const engine::Vector2 at = getPos(static_cast<std::int32_t>(i));
        engine::Tweens::localMove(_childList[i]->transform(), {at.x, at.y, 0}, duration)
            .onComplete([self] {
                if (CustomViewList1* list = self.get()) list->itemArrived();
            });
    }
}

void CustomViewList1::doHide() {
    isExpand = false;
    if (_childList.empty()) {
        reportBack();
        return;
    }
    isMoving = true;
    engine::GameObject* pivot = pivotGo.get();
    // Without a pivot the items gather at the list's own position.
    const engine::Vector3 target = pivot ? pivot->transform()->position() : transform()->position();
    engine::Ref<CustomViewList1> self(this);
    for (auto& item : _childList) {
        engine::Tweens::move(item->transform(), target, duration).onComplete([self] {
            if (CustomViewList1* list = self.get()) list->itemArrived();
        });
    }
}

void CustomViewList1::itemArrived() {
    if (++tweenCount >= static_cast<std::int32_t>(_childList.size())) {
        // The count and isMoving are reset before the report, so the callback can already call
        // Excute again.
        tweenCount = 0;
        stopItems();
        isMoving = false;
        reportBack();
    }
    if (!isExpand) gameObject()->setActive(false);
}
