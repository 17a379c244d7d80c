#pragma once

#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

// Reads an enumeration stored as its number; a number outside [0, count) leaves `out` as it
// was, with a warning.
template <typename E>
bool readEnumField(const ComponentFields& fields, std::string_view name, E& out, int count) {
    int value = 0;
    if (!fields.read(name, value)) return false;
    if (value < 0 || value >= count) {
        Log::warning("field " + std::string(name) + ": " + std::to_string(value) +
                     " is not one of the " + std::to_string(count) + " choices");
        return false;
    }
    out = static_cast<E>(value);
    return true;
}

}  // namespace engine
