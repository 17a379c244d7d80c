#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Base of the UI toolkit's components.
class UIBehaviour : public Component {
  public:
    // Running: enabled on an active object.
    bool IsActive() const { return isActiveAndEnabled(); }
    // Destroyed, or to be destroyed at the end of this frame.
    bool IsDestroyed() const { return isDestroyed() || isDestroying(); }
};

}  // namespace engine
