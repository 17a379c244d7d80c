#pragma once

#include <memory>
#include <string>

#include "engine/Rect.h"
#include "engine/Vector4.h"
#include "engine/render/PixelImage.h"

namespace engine {

// A named rectangle of an atlas picture in pixels from its top left, with nine-slice borders
// (left, bottom, right, top) in pixels.
struct SpriteFrame {
    std::string name;
    std::shared_ptr<const PixelImage> texture;
    Rect rect;
    Vector4 border;
    float pixelsPerUnit = 100;

    // The sprite's rectangle as texture coordinates (v runs upwards from the bottom row).
    Rect uvRect() const {
        if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
        float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
        return {rect.x / w, 1 - (rect.y + rect.height) / h, rect.width / w, rect.height / h};
    }
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

}  // namespace engine
