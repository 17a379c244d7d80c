#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/assets/Texture.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class DrawKind { Mesh, Sprite, Graphic, Text, Line, Particles };

// One textured, tinted triangle list. Renderers fill it in their local space; the recorder turns
// the positions into screen pixels (y up, z the depth in front of the camera).
struct DrawCommand {
    DrawKind kind = DrawKind::Mesh;
    std::string object;
    std::string material;
    std::string shader;
    std::shared_ptr<const Texture> texture;
    Vector2 textureOffset;
    Vector2 textureScale = Vector2::one();
    Color color = Color::white();
    int sortingOrder = 0;
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    // Text: one code point per quad of four vertices (0 for quads that show nothing, kSolidQuad
    // for quads filled with the colour, such as underlines).
    std::u32string glyphs;
    static constexpr char32_t kSolidQuad = U'\uFFFF';
    float fontSize = 0;
    // Text: the font that measured the quads, and draws them (the built-in one when null).
    std::shared_ptr<const Font> font;
    // Screen rectangle outside which nothing shows (masks).
    std::optional<Rect> clip;

    // Appends a quad from four corners given clockwise from the top left.
    void addQuad(const Vector3 (&corners)[4], const Vector2 (&uv)[4], Color tint);
    void clearGeometry();
    // Back to a fresh command, keeping the storage for the next use.
    void reset();
};

}  // namespace engine
