#pragma once

#include "engine/core/TracedError.h"

namespace engine {

// A script failed: its own message and the script stack at the point of failure.
class LuaScriptError : public TracedError {
  public:
    using TracedError::TracedError;
};

}  // namespace engine
