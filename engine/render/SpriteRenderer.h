#pragma once

#include <optional>

#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a sprite as a quad of its size in world units (pixels / pixelsPerUnit), centred, tinted.
class SpriteRenderer : public Renderer {
  public:
    const std::optional<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::optional<Sprite> sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }

    bool record(std::size_t index, DrawCommand& out) const override;

  private:
    std::optional<Sprite> sprite_;
    Color color_ = Color::white();
};

}  // namespace engine
