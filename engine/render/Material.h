#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Shader.h"

namespace engine {

// A texture property of a material with its own offset and scale.
struct TextureSlot {
    std::shared_ptr<const Texture> texture;
    Vector2 offset;
    Vector2 scale = Vector2::one();
};

// A shader with its named colour, float and texture properties ("_MainTex", "_TintColor").
// Copies are independent: a renderer's own material is a copy of the shared one.
class Material {
  public:
    static constexpr std::string_view kMainTexture = "_MainTex";
    static constexpr std::string_view kColor = "_Color";

    explicit Material(std::shared_ptr<const Shader> shader, std::string name = {});
    // A material of the named shader; null when no shader has that name.
    static std::shared_ptr<Material> fromShader(std::string_view shaderName);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    void setShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }
    std::string shaderName() const { return shader_ ? shader_->name() : std::string(); }

    bool hasProperty(std::string_view property) const;

    // Unset colours read white, unset floats zero.
    Color getColor(std::string_view property) const;
    void setColor(std::string_view property, Color color);
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float value);

    std::shared_ptr<const Texture> getTexture(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<const Texture> texture);
    Vector2 getTextureOffset(std::string_view property) const;
    void setTextureOffset(std::string_view property, Vector2 offset);
    Vector2 getTextureScale(std::string_view property) const;
    void setTextureScale(std::string_view property, Vector2 scale);

    Color color() const { return getColor(kColor); }
    void setColor(Color color) { setColor(kColor, color); }
    std::shared_ptr<const Texture> mainTexture() const { return getTexture(kMainTexture); }
    void setMainTexture(std::shared_ptr<const Texture> texture) {
        setTexture(kMainTexture, std::move(texture));
    }
    Vector2 mainTextureOffset() const { return getTextureOffset(kMainTexture); }
    void setMainTextureOffset(Vector2 offset) { setTextureOffset(kMainTexture, offset); }
    Vector2 mainTextureScale() const { return getTextureScale(kMainTexture); }
    void setMainTextureScale(Vector2 scale) { setTextureScale(kMainTexture, scale); }

    // The tint the drawing uses: "_Color", else "_TintColor", else white.
    Color tint() const;

  private:
    TextureSlot& slot(std::string_view property);
    const TextureSlot* findSlot(std::string_view property) const;

    std::shared_ptr<const Shader> shader_;
    std::string name_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace engine
