#pragma once

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

// A label: the text laid out over the rectangle, four vertices per character.
class Text : public Graphic {
  public:
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const std::shared_ptr<const Font>& font() const { return font_; }
    void setFont(std::shared_ptr<const Font> font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor alignment);
    HorizontalWrapMode horizontalOverflow() const { return horizontal_; }
    void setHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return vertical_; }
    void setVerticalOverflow(VerticalWrapMode mode);
    bool supportRichText() const { return richText_; }
    void setSupportRichText(bool rich);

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
    std::shared_ptr<const Font> font_ = Font::builtIn();
    int fontSize_ = 14;
    float lineSpacing_ = 1;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;
    bool richText_ = true;
    TextLayout layout_;
};

}  // namespace engine
