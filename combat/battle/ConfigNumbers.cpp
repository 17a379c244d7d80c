/*
 * Wraps the JsonUtil number reads so that a value of the wrong type costs a log line instead of an
 * exception.
 */
#include "combat/battle/ConfigNumbers.h"

#include <stdexcept>
#include <string>

#include "data/JsonUtil.h"
#include "engine/core/Log.h"

namespace {

// Catches std::invalid_argument alone; other exceptions still reach the caller. The empty return
// value is 0 in the type that read gives, int or float.
template <typename Read>
auto numberOr0(Read read, std::string_view path, std::string_view where) -> decltype(read()) {
    try {
        return read();
    } catch (const std::invalid_argument& error) {
        engine::Log::warning(std::string(where) + "." + std::string(path) + ": " + error.what());
        return {};
    }
}

}  // namespace

std::int32_t ConfigNumbers::intAt(const engine::Json* node, std::string_view path,
                                  std::string_view where) {
    return numberOr0([&] { return JsonUtil::getInt(node, path); }, path, where);
}

float ConfigNumbers::floatAt(const engine::Json* node, std::string_view path,
                             std::string_view where) {
    return numberOr0([&] { return JsonUtil::getFloat(node, path); }, path, where);
}
