/*
 * Writes one fixed line to the engine's info log per probe call.
 */
#include "interp/host/Interface.h"

#include "engine/core/Log.h"

void Interface::Test1() {
    engine::Log::info("这是真的");
}

void Interface::Test2() {
    engine::Log::info("这不是梦");
}
