/*
 * Forwards the frame phases to the state's pump function, numbered 1 to 3, and logs the script
 * errors that come back.
 */
#include "engine/lua/LuaPump.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/lua/LuaState.h"
#include "engine/time/Time.h"

namespace engine {

LuaPump::LuaPump(LuaState& state) {
    if (!state.isOpen()) return;
    // Pushing the state's reference and taking it off again gives this object a registry slot of
    // its own.
    state.pumpFunction().ref().push();
    pump_ = LuaFunction(LuaRef(state.core()));
}

void LuaPump::update() {
    fire(1, Time::deltaTime());
}

void LuaPump::lateUpdate() {
    fire(2, Time::deltaTime());
}

void LuaPump::fixedUpdate() {
    fire(3, Time::fixedDeltaTime());
}

void LuaPump::fire(int kind, double deltaTime) {
    std::array<Value, 3> args{Value(kind), Value(deltaTime), Value(Time::time())};
    try {
        pump_.call(args);
    } catch (const LuaScriptError& e) {
        Log::exception(e.message(), e.traceback());
    }
}

}  // namespace engine
