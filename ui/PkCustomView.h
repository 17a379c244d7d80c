#pragma once

#include "engine/core/Vector2.h"
#include "engine/motion/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class RectTransform;
}

// A panel that slides between a collapsed and an expanded anchored position.
class PkCustomView : public engine::Component {
  public:
    enum class ListType { VerDown = 1, VerUp = 2, HorLeft = 3, HorRight = 4 };

    void ShowView(bool isShow);
    void onExpand();
    void onHide();
    // The distance from the anchor line on the sliding axis over the speed.
    float getDuration(bool isExpand) const;
    void onTweenBack();

    float speed = 500;
    engine::Vector2 startpos;
    engine::Vector2 endpos;
    engine::Ref<engine::RectTransform> rtContent;
    bool isExpand = true;
    ListType listType = ListType::VerDown;
    engine::TweenHandle tweener;

  protected:
    void Awake() override;

  private:
    void slide(engine::Vector2 to);
};
