#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
}

// A login-scene component that keeps the frame timers going.
class LoginPanel : public engine::Component {
  public:
    engine::Ref<engine::Text> lblServerName;

  protected:
    void Update() override;
};
