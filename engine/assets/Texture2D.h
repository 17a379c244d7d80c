#pragma once

#include <memory>
#include <string>

#include "engine/assets/Texture.h"

namespace engine {

// A picture texture that scripts make and fill: by size, from image bytes, pixel by pixel.
class Texture2D : public Texture {
  public:
    // Sizes past the texture limits throw std::invalid_argument.
    Texture2D(int width, int height, std::string name = {});
};

}  // namespace engine
