/*
 * Turns a sprite into one tinted quad around the origin, mapped to its atlas rectangle.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

bool SpriteRenderer::record(std::size_t index, DrawCommand& out) const {
    if (!sprite_) return false;
    applyMaterial(index, out);
    out.kind = DrawKind::Sprite;
    out.texture = sprite_->texture;
    // Multiplies the colour already in the command, so applyMaterial has to run first.
    out.color = Color{out.color.r * color_.r, out.color.g * color_.g, out.color.b * color_.b,
                      out.color.a * color_.a};
    // Half extents: 200 pixels at 100 per unit give w = 1, so x runs from -1 to 1.
    float ppu = sprite_->pixelsPerUnit > 0 ? sprite_->pixelsPerUnit : 100;
    float w = sprite_->rect.width / ppu / 2, h = sprite_->rect.height / ppu / 2;
    Rect uv = sprite_->uvRect();
    out.addQuad({{-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}},
                {{uv.x, uv.yMax()}, {uv.xMax(), uv.yMax()}, {uv.xMax(), uv.y}, {uv.x, uv.y}},
                Color::white());
    return true;
}

}  // namespace engine
