/*
 * Records a world text as a draw command: the text is laid out twice, once to learn its size and
 * once placed around the anchor, then its quads are scaled and added to the command.
 */
#include "engine/render/TextMesh.h"

namespace engine {

bool TextMesh::record(std::size_t index, DrawCommand& out) const {
    if (text.empty()) return false;
    TextGenerationSettings settings;
    settings.font = font;
    settings.fontSize = static_cast<float>(fontSize);
    settings.lineSpacing = lineSpacing;
    settings.alignment = anchor;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.richText = richText;
    settings.color = color;
    // One layout serves every TextMesh, so its results must be copied into out before the next
    // record.
    static TextLayout layout;
    // Measure first, then lay out in a box of that size around the anchor.
    layout.populate(text, settings);
    settings.generationExtents = {layout.width(), layout.height()};
    // The anchor counts row by row: 5 gives column 2, row 1 and so pivot (1, 0.5).
    int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    settings.pivot = {static_cast<float>(column) / 2, 1 - static_cast<float>(row) / 2};
    layout.populate(text, settings);
    applyMaterial(index, out);
    out.kind = DrawKind::Text;
    out.fontSize = static_cast<float>(fontSize);
    out.font = font;
    float scale = characterSize / 10;
    // Adding 3 to i rather than taking it from the size keeps an empty layout from wrapping round.
    for (std::size_t i = 0; i + 3 < layout.vertices().size(); i += 4) {
        Vector3 corners[4];
        Vector2 uvs[4];
        for (int k = 0; k < 4; ++k) {
            corners[k] = layout.vertices()[i + k].position * scale;
            uvs[k] = layout.vertices()[i + k].uv0;
        }
        out.addQuad(corners, uvs, layout.vertices()[i].color);
    }
    out.glyphs = layout.glyphs();
    return true;
}

}  // namespace engine
