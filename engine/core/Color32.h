#pragma once

#include <cstdint>

namespace engine {

// A colour as red, green, blue and alpha bytes.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(Color32, Color32) = default;
};

}  // namespace engine
