/*
 * Builds an atlas from a JSON list and looks its sprites up by name. Each entry is parsed and
 * checked against the texture's size, and the first bad one ends the build, so no partly filled
 * atlas gets out. The constructor then ties the sprites to the texture.
 */
#include "engine/assets/SpriteAtlas.h"

namespace engine {
namespace {

std::optional<Sprite> readSprite(const Json& entry, const Texture& texture) {
    if (!entry.is_object()) return std::nullopt;
    Sprite sprite;
    // at() throws for a missing field and get() for a string where a number belongs; the one
    // handler below turns both into a refusal.
    try {
        sprite.name = entry.at("name").get<std::string>();
        sprite.x = entry.at("x").get<int>();
        sprite.y = entry.at("y").get<int>();
        sprite.width = entry.at("width").get<int>();
        sprite.height = entry.at("height").get<int>();
        // No border leaves all four at 0, but one that is present must list all four.
        if (auto border = entry.find("border"); border != entry.end()) {
            if (!border->is_array() || border->size() != 4) return std::nullopt;
            sprite.borderLeft = (*border)[0].get<int>();
            sprite.borderBottom = (*border)[1].get<int>();
            sprite.borderRight = (*border)[2].get<int>();
            sprite.borderTop = (*border)[3].get<int>();
        }
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    bool inside = sprite.x >= 0 && sprite.y >= 0 && sprite.width > 0 && sprite.height > 0 &&
                  sprite.x + sprite.width <= texture.width() &&
                  sprite.y + sprite.height <= texture.height();
    if (!inside) return std::nullopt;
    return sprite;
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::shared_ptr<Texture> texture,
                         std::vector<Sprite> sprites)
    : Asset(std::move(name), AssetKind::SpriteAtlas),
      texture_(std::move(texture)),
      sprites_(std::move(sprites)) {
    // Each sprite shares ownership, so a copy taken out of the atlas keeps the texture alive.
    for (auto& sprite : sprites_) sprite.texture = texture_;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::fromJson(std::string name,
                                                   std::shared_ptr<Texture> texture,
                                                   const Json& sprites, std::string* error) {
    if (!texture || !sprites.is_array()) {
        if (error) *error = "atlas " + name + " needs a texture and a list of sprites";
        return nullptr;
    }
    std::vector<Sprite> list;
    for (const auto& entry : sprites) {
        auto sprite = readSprite(entry, *texture);
        if (!sprite) {
            if (error) *error = "atlas " + name + ": bad sprite " + entry.dump();
            return nullptr;
        }
        list.push_back(std::move(*sprite));
    }
    return std::make_shared<SpriteAtlas>(std::move(name), std::move(texture), std::move(list));
}

// Searches in list order, so of two sprites with one name the first is found. The pointer leads
// into the atlas's own list and lasts no longer than the atlas.
const Sprite* SpriteAtlas::find(std::string_view name) const {
    for (const auto& sprite : sprites_)
        if (sprite.name == name) return &sprite;
    return nullptr;
}

}  // namespace engine
