#pragma once

#include <memory>
#include <string>

#include "engine/core/Rect.h"

namespace engine {

class Texture;

// A named rectangle of an atlas texture, in pixels from the top left, with its nine-slice
// borders (left, bottom, right, top).
struct Sprite {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    std::shared_ptr<const Texture> texture;
    // Texture pixels per world unit when a sprite renderer draws it.
    float pixelsPerUnit = 100;

    // The rectangle as texture coordinates (v runs upwards from the bottom row); the whole
    // texture when there is none.
    Rect uvRect() const;
    bool hasBorder() const;
};

}  // namespace engine
