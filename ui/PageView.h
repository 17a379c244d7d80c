#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "ui/UIEventListener.h"

namespace engine {
class GameObject;
class HorizontalLayoutGroup;
class RectTransform;
}  // namespace engine

// A carousel for script panels: its items in one row under "Content", the current one centred
// at full size and the others shrunk; a swipe moves to the neighbour.
class PageView : public engine::Component {
  public:
    // A swipe must move the pointer further than this.
    static constexpr float kSwipe = 20;

    float shrinkScale = 0.5f;
    // Units per second; the template or the scripts set it.
    float speed = 0;
    engine::Vector2 childSize{100, 100};
    std::function<void(std::int32_t index)> callBack;
    engine::Vector2 downPoint;
    std::vector<engine::Ref<engine::GameObject>> childList;
    bool isMoving = false;

    void Reset(std::int32_t defaultIndex);
    void Clear();
    std::int32_t curIndex() const { return _curIndex; }
    void curIndex(std::int32_t value);
    void move(bool moveforward);
    void setCurIndex(std::int32_t value);
    // The content's anchored x that centres item `index`.
    float getPosByIndex(std::int32_t index);

  protected:
    void Start() override;

  private:
    engine::RectTransform* content();
    engine::HorizontalLayoutGroup* layout();
    void onUp(const UIEventListener::Arguments& list);
    void stopTweens();
    void scaleItem(std::int32_t index, float scale, float duration);
    std::int32_t count() const { return static_cast<std::int32_t>(childList.size()); }

    std::int32_t _curIndex = 0;
    engine::Ref<engine::HorizontalLayoutGroup> _grouplayout;
    engine::Ref<engine::RectTransform> _rtContent;
};
