#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/codec/JsonReader.h"

namespace engine {

// A texture and its named sprites.
class SpriteAtlas : public Asset {
  public:
    SpriteAtlas(std::string name, std::shared_ptr<Texture> texture, std::vector<Sprite> sprites);

    // Sprites from a JSON list [{"name","x","y","width","height","border":[l,b,r,t]}]; a sprite
    // that leaves the texture or lacks a field refuses the whole atlas.
    static std::shared_ptr<SpriteAtlas> fromJson(std::string name, std::shared_ptr<Texture> texture,
                                                 const Json& sprites, std::string* error = nullptr);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }
    const Sprite* find(std::string_view name) const;

  private:
    std::shared_ptr<Texture> texture_;
    std::vector<Sprite> sprites_;
};

}  // namespace engine
