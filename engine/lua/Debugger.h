#pragma once

#include <string_view>

namespace engine {

// The binding layer's logger for scripts and for the binder's own lines: every line goes
// through the engine log, so the log hook and its listeners see it.
class Debugger {
  public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
};

}  // namespace engine
