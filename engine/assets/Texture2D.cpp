/*
 * Checks both sides before the base constructor allocates pixels for them.
 */
#include "engine/assets/Texture2D.h"

namespace engine {

Texture2D::Texture2D(int width, int height, std::string name)
    : Texture(checkedSide(width, height), checkedSide(height, width), std::move(name)) {}

}  // namespace engine
