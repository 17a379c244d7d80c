#include "engine/lua/Debugger.h"

#include "engine/core/Log.h"
#include "engine/reflect/ClassBuilder.h"

namespace engine {
namespace {

// In the global namespace of scripts, beside the client's classes.
const TypeRegistration registration([](TypeRegistry& r) {
    r.declare<Debugger>("Debugger")
        .method("Log", &Debugger::Log)
        .method("LogWarning", &Debugger::LogWarning)
        .method("LogError", &Debugger::LogError);
});

}  // namespace

void Debugger::Log(std::string_view text) {
    engine::Log::info(text);
}

void Debugger::LogWarning(std::string_view text) {
    engine::Log::warning(text);
}

void Debugger::LogError(std::string_view text) {
    engine::Log::error(text);
}

}  // namespace engine
