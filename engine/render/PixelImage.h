#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Color32.h"

namespace engine {

enum class WrapMode { Clamp, Repeat };

// Decoded RGBA pixels in rows from the top: what rendering needs of a texture.
struct PixelImage {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    WrapMode wrapMode = WrapMode::Clamp;

    static std::shared_ptr<PixelImage> filled(std::string name, int width, int height,
                                              Color32 color) {
        auto image = std::make_shared<PixelImage>();
        image->name = std::move(name);
        image->width = width;
        image->height = height;
        image->pixels.assign(static_cast<std::size_t>(width) * height, color);
        return image;
    }
};

}  // namespace engine
