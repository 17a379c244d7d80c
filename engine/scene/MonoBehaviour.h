#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

// The base of components written against the engine from outside it (a program module or a
// hot-fix assembly): scripts reach its delayed calls and routines by their own names.
class MonoBehaviour : public Behaviour {
  public:
    MonoBehaviour() = default;
    MonoBehaviour(const MonoBehaviour&) = default;
};

}  // namespace engine
