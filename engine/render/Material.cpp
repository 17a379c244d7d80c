/*
 * Stores a material's properties in three maps by kind, colours, floats and texture slots, and
 * answers reads of unset ones with defaults. Reads never add entries, while setters create what
 * they need, which is what hasProperty reports. The texture accessors share two helpers: findSlot
 * for reading and slot for writing.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : shader_(std::move(shader)), name_(std::move(name)) {
    // Tests the members because both parameters have already been moved from. An unnamed material
    // takes its shader's name.
    if (name_.empty() && shader_) name_ = shader_->name();
}

std::shared_ptr<Material> Material::fromShader(std::string_view shaderName) {
    auto shader = Shader::find(shaderName);
    return shader ? std::make_shared<Material>(std::move(shader)) : nullptr;
}

bool Material::hasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

Color Material::getColor(std::string_view property) const {
    auto found = colors_.find(property);
    return found == colors_.end() ? Color::white() : found->second;
}

void Material::setColor(std::string_view property, Color color) {
    colors_.insert_or_assign(std::string(property), color);
}

float Material::getFloat(std::string_view property) const {
    auto found = floats_.find(property);
    return found == floats_.end() ? 0.0f : found->second;
}

void Material::setFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

// Creates a default slot when none exists, so setting just an offset or scale already makes
// hasProperty true for that name.
TextureSlot& Material::slot(std::string_view property) {
    auto found = textures_.find(property);
    if (found != textures_.end()) return found->second;
    return textures_.emplace(std::string(property), TextureSlot{}).first->second;
}

// Returns null for an unset property, which the getters turn into their defaults. The pointer
// refers into the map and stays valid while the entry exists.
const TextureSlot* Material::findSlot(std::string_view property) const {
    auto found = textures_.find(property);
    return found == textures_.end() ? nullptr : &found->second;
}

std::shared_ptr<const PixelImage> Material::getTexture(std::string_view property) const {
    const TextureSlot* found = findSlot(property);
    return found ? found->image : nullptr;
}

void Material::setTexture(std::string_view property, std::shared_ptr<const PixelImage> image) {
    slot(property).image = std::move(image);
}

Vector2 Material::getTextureOffset(std::string_view property) const {
    const TextureSlot* found = findSlot(property);
    return found ? found->offset : Vector2::zero();
}

void Material::setTextureOffset(std::string_view property, Vector2 offset) {
    slot(property).offset = offset;
}

Vector2 Material::getTextureScale(std::string_view property) const {
    const TextureSlot* found = findSlot(property);
    return found ? found->scale : Vector2::one();
}

void Material::setTextureScale(std::string_view property, Vector2 scale) {
    slot(property).scale = scale;
}

Color Material::tint() const {
    // Checks for presence instead of comparing with white, so a "_Color" explicitly set to white
    // still wins over "_TintColor".
    if (colors_.contains(kColor)) return getColor(kColor);
    return getColor("_TintColor");
}

}  // namespace engine
