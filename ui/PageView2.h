/*
 * State and callbacks of a pager whose user sets cellCount and the axis, adds the listeners and
 * then picks a first page with SetPage. After that, swipes and move turn one page at a time.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "ui/UIEventListener.h"

namespace engine {
class GridLayoutGroup;
class RectTransform;
}  // namespace engine

enum class PageView2Type { horizontal = 1, vertical = 2 };

// A paged grid for script panels: a swipe scrolls its first child, the content, by a page of
// nMoveCount cells; a swipe past either end bounces.
class PageView2 : public engine::Component {
  public:
    static constexpr float kSwipe = 20;

    // Anchored units per second: at 600 a scroll of 300 units takes half a second.
    std::int32_t nSpeed = 600;
    std::int32_t nMoveCount = 4;
    // Starts at -1 so that a first SetPage(0) is not taken for a repeat.
    std::int32_t nCurPage = -1;
    PageView2Type nType = PageView2Type::horizontal;
    bool isMoving = false;
    // Set from outside; the page count comes from this number, not from the content's children.
    std::int32_t cellCount = 0;
    engine::Ref<engine::RectTransform> rt;
    // Gets the target page before a scroll, or -1 before a bounce.
    std::function<void(std::int32_t page)> beginMoveFunc;
    // After a bounce previous is -1, as it also is when the first page is set.
    std::function<void(std::int32_t page, std::int32_t previous)> endMoveFunc;
    engine::Vector2 downPoint;

    void AddBeginMoveListener(std::function<void(std::int32_t)> callback);
    void AddEndMoveListener(std::function<void(std::int32_t, std::int32_t)> callback);
    void move(bool b);
    void moveTo(std::int32_t nPage);
    void moveEdge(bool isLeft);
    std::int32_t SetPage(std::int32_t nPage);
    std::int32_t GetPageCount() const;
    void Clear();
    engine::Vector2 getPos(std::int32_t nPage);

  protected:
    void Start() override;

  private:
    engine::RectTransform* content();
    engine::GridLayoutGroup* group();
    float cellSize();
    void onEndDrag(const UIEventListener::Arguments& list);
    void begin(std::int32_t page) const {
        if (beginMoveFunc) beginMoveFunc(page);
    }
    void end(std::int32_t page, std::int32_t previous) const {
        if (endMoveFunc) endMoveFunc(page, previous);
    }

    engine::Ref<engine::GridLayoutGroup> _group;
    engine::Ref<engine::RectTransform> _rtContent;
};
