#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// An object on the Java side: its class and the side's handle for it (0 for none).
struct JavaRef {
    std::string className;
    std::int64_t id = 0;

    bool isNull() const { return id == 0; }
    bool operator==(const JavaRef&) const = default;
};

// Native work handed to the Java side (a runnable).
using JavaRunnable = std::function<void()>;

// Arguments and results of Java calls. A text result may be absent (Java null): monostate.
using JavaValue = std::variant<std::monostate, bool, int, std::int64_t, float, std::string,
                               std::vector<std::string>, JavaRef, JavaRunnable>;
using JavaArgs = std::vector<JavaValue>;

}  // namespace engine
