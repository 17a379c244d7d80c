#pragma once

#include "engine/lua/LuaFunction.h"
#include "engine/ui/ScrollRect.h"

// A scroll view that reports its drags to script callbacks after its own handling.
class LuaScrollRect : public engine::ScrollRect {
  public:
    void onEvent(engine::EventType type, engine::PointerEventData& data) override;

    // Each called with the pointer event, when set.
    engine::LuaFunction onBeginDragBackFunc;
    engine::LuaFunction onDragBackFunc;
    engine::LuaFunction onEndDragBackFunc;

  private:
    const engine::LuaFunction* callbackFor(engine::EventType type) const;
};
