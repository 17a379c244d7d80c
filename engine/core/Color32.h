#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/Color.h"

namespace engine {

// A colour as red, green, blue and alpha bytes.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(Color32, Color32) = default;

    // Each channel clamped to 0..1 and rounded to the nearest byte.
    static constexpr Color32 from(Color c) {
        auto byte = [](float v) {
            return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    }
};

}  // namespace engine
