/*
 * Prints a point through a fixed buffer; snprintf cuts longer text.
 */
#include "engine/core/Vector2.h"

#include <cstdio>

namespace engine {

std::string Vector2::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", x, y);
    return text;
}

}  // namespace engine
