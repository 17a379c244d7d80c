#pragma once

#include "engine/scene/Component.h"

namespace engine {

// A component that is switched on and off and then skips its per-frame calls; the base of
// components such as the legacy animation player.
class Behaviour : public Component {
  protected:
    Behaviour() = default;
    Behaviour(const Behaviour&) = default;
};

}  // namespace engine
