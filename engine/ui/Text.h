#pragma once

#include <memory>
#include <string>

#include "engine/render/TextLayout.h"
#include "engine/ui/MaskableGraphic.h"

namespace engine {

// A label: the text laid out over the rectangle, four vertices per character.
class Text : public MaskableGraphic {
  public:
    void readFields(const ComponentFields& fields) override;
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const std::shared_ptr<const Font>& font() const { return look_.font; }
    void setFont(std::shared_ptr<const Font> font);
    int fontSize() const { return static_cast<int>(look_.fontSize); }
    void setFontSize(int size) { change(look_.fontSize, static_cast<float>(size)); }
    float lineSpacing() const { return look_.lineSpacing; }
    void setLineSpacing(float spacing) { change(look_.lineSpacing, spacing); }
    TextAnchor alignment() const { return look_.alignment; }
    void setAlignment(TextAnchor alignment) { change(look_.alignment, alignment); }
    HorizontalWrapMode horizontalOverflow() const { return look_.horizontalOverflow; }
    void setHorizontalOverflow(HorizontalWrapMode mode) { change(look_.horizontalOverflow, mode); }
    VerticalWrapMode verticalOverflow() const { return look_.verticalOverflow; }
    void setVerticalOverflow(VerticalWrapMode mode) { change(look_.verticalOverflow, mode); }
    bool supportRichText() const { return look_.richText; }
    void setSupportRichText(bool rich) { change(look_.richText, rich); }

    // Layout works in UI units: one unit per pixel of the font size.
    float pixelsPerUnit() const { return 1; }
    TextGenerationSettings generationSettings(Vector2 extents) const;
    // Width of the text on one line per line break; height of the text wrapped to the current
    // width.
    virtual float preferredWidth() const;
    virtual float preferredHeight() const;

    bool record(DrawCommand& out) override;

  protected:
    void onPopulateMesh(VertexHelper& mesh) override;
    // Lays `text` out in place of the text as set and adds its quads to the mesh.
    void populateText(VertexHelper& mesh, const std::string& text);
    // Lays a text out with the given settings (for measuring).
    static TextLayout& measure(std::string_view text, const TextGenerationSettings& settings);

  private:
    std::string text_;
    // Everything of the settings but the extents, pivot and colour, which come at layout.
    TextGenerationSettings look_;
    TextLayout layout_;
};

}  // namespace engine
