#pragma once

#include <cstdint>

#include "engine/core/Vector2.h"
#include "engine/motion/TweenHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Button;
class Mask;
class RectTransform;
}  // namespace engine

// A content panel that slides out of and back behind a mask, driven by an expand and a hide
// button. Inert (logged) when one of its references is missing.
class CustomViewList : public engine::Component {
  public:
    enum class ListType { VerDown = 1, VerUp = 2, HorLeft = 3, HorRight = 4 };

    void init();
    void onClick();
    void onHide();
    void onExpand();
    engine::Vector2 getHidePos() const;
    float getDuration(bool isExpand) const;
    void onTweenBack();

    float speed = 500;
    engine::Ref<engine::Button> btnExpend;
    engine::Ref<engine::Button> btnHide;
    engine::Ref<engine::Mask> mask;
    engine::Ref<engine::RectTransform> rtContent;
    bool isExpand = true;
    ListType listType = ListType::VerDown;
    engine::TweenHandle tweener;

  protected:
    void Start() override;

  private:
    void slide(engine::Vector2 to, float duration);
    void showButtons(bool expanded);
};
