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
class RectTransform;
}  // namespace engine

// Child items that fly out of a pivot point into a grid of rawCount per line and fly back.
class CustomViewList1 : public engine::Component {
  public:
    enum class ListType {
        VerDownLeft = 1,
        VerDownRight = 2,
        VerUpLeft = 3,
        VerUpRight = 4,
        HorLeftUp = 5,
        HorLeftDown = 6,
        HorRightUp = 7,
        HorRightDown = 8
    };

    void Setup();
    // False while moving; the argument is not read.
    bool Excute(const UIEventListener::Arguments& list);
    void doHide();
    void DoExpand();
    engine::Vector2 getPos(std::int32_t index) const;
    bool IsMoving() const { return isMoving; }

    engine::Vector2 cellSize{50, 50};
    engine::Vector2 space{5, 5};
    std::vector<engine::Ref<engine::RectTransform>> _childList;
    ListType listType = ListType::VerDownLeft;
    engine::Ref<engine::GameObject> pivotGo;
    bool isExpand = true;
    float duration = 0.5f;
    std::int32_t rawCount = 1;
    bool isMoving = false;
    std::function<void(bool expanded, engine::GameObject* object)> tweenBackFunc;
    std::int32_t tweenCount = 0;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void stopItems();
    void itemArrived();
    void reportBack();
};
