/*
 * Turns a string and its look into the quads of a label. When the mesh is built,
 * generationSettings joins look_ with the current rectangle size, pivot and colour, and layout_
 * places the characters. record later takes its glyphs from that same layout_, so it relies on
 * populateText having filled it for the current mesh. Measuring uses a separate layout and leaves
 * layout_ alone.
 */
#include "engine/ui/Text.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setVerticesDirty();
}

void Text::setFont(std::shared_ptr<const Font> font) {
    // Null selects the built-in font.
    change(look_.font, font ? std::move(font) : Font::builtIn());
}

TextGenerationSettings Text::generationSettings(Vector2 extents) const {
    TextGenerationSettings s = look_;
    s.generationExtents = extents;
    s.pivot = rectTransform()->pivot();
    s.color = color();
    return s;
}

// One layout serves every measurement, so the returned reference holds its result only until the
// next call. Both callers read one number from it at once.
TextLayout& Text::measure(std::string_view text, const TextGenerationSettings& settings) {
    static TextLayout shared;
    shared.populate(text, settings);
    return shared;
}

float Text::preferredWidth() const {
    return measure(text_, generationSettings({0, 0})).width() / pixelsPerUnit();
}

float Text::preferredHeight() const {
    float width = rectTransform()->rect().width;
    return measure(text_, generationSettings({width, 0})).height() / pixelsPerUnit();
}

void Text::onPopulateMesh(VertexHelper& mesh) {
    populateText(mesh, text_);
}

void Text::populateText(VertexHelper& mesh, const std::string& text) {
    Rect r = rectTransform()->rect();
    layout_.populate(text, generationSettings({r.width, r.height}));
    layout_.appendTo(mesh);
}

bool Text::record(DrawCommand& out) {
    if (!Graphic::record(out)) return false;
    out.kind = DrawKind::Text;
    out.fontSize = look_.fontSize;
    out.font = look_.font;
    out.glyphs = layout_.glyphs();
    // Quads a subclass added beyond the laid-out characters (underlines) are filled.
    out.glyphs.resize(out.positions.size() / 4, DrawCommand::kSolidQuad);
    return true;
}

void Text::readFields(const ComponentFields& fields) {
    MaskableGraphic::readFields(fields);
    // Goes straight into the member, without setText's comparison or dirty marking.
    fields.read("text", text_);
    int size = 0;
    // The field is a whole number while look_ keeps a float; a failed read leaves the size as it
    // was.
    if (fields.read("fontSize", size)) look_.fontSize = static_cast<float>(size);
    fields.read("lineSpacing", look_.lineSpacing);
    readEnumField(fields, "alignment", look_.alignment, 9);
    readEnumField(fields, "horizontalOverflow", look_.horizontalOverflow, 2);
    readEnumField(fields, "verticalOverflow", look_.verticalOverflow, 2);
    fields.read("supportRichText", look_.richText);
}

}  // namespace engine
