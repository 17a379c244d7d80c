/*
 * Gives a sprite's place in its texture as fractions of the texture's size.
 */
#include "engine/assets/Sprite.h"

#include "engine/assets/Texture.h"

namespace engine {

Rect Sprite::uvRect() const {
    if (!texture) return {0, 0, 1, 1};
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // With h 100, y 10 and height 20, v starts at 1 - 30/100 = 0.7.
    return {x / w, 1 - (y + height) / h, width / w, height / h};
}

bool Sprite::hasBorder() const {
    return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0;
}

}  // namespace engine
