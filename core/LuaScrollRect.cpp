/*
 * Adds script callbacks to the engine's scroll view. Every event goes to the base class first, so
 * a callback sees the view after it has handled the drag; then callbackFor picks the function for
 * the three drag events, and other events end there.
 */
#include "core/LuaScrollRect.h"

#include <array>

#include "core/UtilsForLua.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace {

const engine::ComponentRegistration<LuaScrollRect> registration(engine::ComponentModule::MainGame,
                                                                "LuaScrollRect");

}  // namespace

void LuaScrollRect::onEvent(engine::EventType type, engine::PointerEventData& data) {
    ScrollRect::onEvent(type, data);
    const engine::LuaFunction* callback = callbackFor(type);
    // Tested before the conversion, so a drag without a callback builds no script value.
    if (!callback || callback->empty()) return;
    // The event data is converted for each call, so the script receives a script value, not the
    // native object.
    std::array<engine::Value, 1> args{UtilsForLua::toScriptValue(data)};
    callback->call(args);
}

const engine::LuaFunction* LuaScrollRect::callbackFor(engine::EventType type) const {
    switch (type) {
        case engine::EventType::BeginDrag:
            return &onBeginDragBackFunc;
        case engine::EventType::Drag:
            return &onDragBackFunc;
        case engine::EventType::EndDrag:
            return &onEndDragBackFunc;
        default:
            return nullptr;
    }
}
