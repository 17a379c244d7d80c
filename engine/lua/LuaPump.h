#pragma once

#include "engine/lua/LuaFunction.h"

namespace engine {

class LuaState;

// Drives the scripts' per-frame work: the listeners of FrameEvent.update, lateUpdate and
// fixedUpdate, and the routines (resumed after the update listeners). Reads the engine clocks;
// a listener's error is logged with its traceback and the others still run. Once the state is
// closed the pump does nothing (and says so once).
class LuaPump {
  public:
    explicit LuaPump(LuaState& state);

    void update();
    void lateUpdate();
    void fixedUpdate();

  private:
    void fire(int kind, double deltaTime);

    LuaFunction pump_;
};

}  // namespace engine
