#pragma once

#include <memory>
#include <string>

namespace engine {

class Texture;

// A named rectangle of an atlas texture, in pixels from the top left, with its nine-slice
// borders (left, bottom, right, top).
struct Sprite {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    std::shared_ptr<const Texture> texture;
};

}  // namespace engine
