#pragma once

#include <cstddef>

namespace engine {

// A picture's size as its header states it, before any pixel is decoded.
struct PictureSize {
    int width = 0;
    int height = 0;

    std::size_t pixelCount() const {
        return width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    }
};

}  // namespace engine
