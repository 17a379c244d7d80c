#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextGenerationSettings.h"
#include "engine/render/VertexHelper.h"

namespace engine {

// Lays a text out into four vertices per character in text order (top left, top right, bottom
// right, bottom left), each as wide as the character's advance in the font and moved by the
// font's kerning against the character before it on its line, mark-up characters included: tag
// characters give empty quads at the pen, a <quad .../> tag its placeholder at its first character.
// Rich tags: <color=#RRGGBB[AA]> or a colour name, </color>, <quad name=.. size=.. width=..
// height=.. />, <b>, <i>, <size=n> and their closing tags (drawn plain). Characters of lines cut
// off by the height give no vertices.
class TextLayout {
  public:
    struct Line {
        std::size_t firstCharacter = 0;
        float top = 0;
        float height = 0;
        float width = 0;
    };

    void populate(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    // One code point per quad, 0 where the quad shows nothing.
    const std::u32string& glyphs() const { return glyphs_; }
    const std::vector<Line>& lines() const { return lines_; }
    std::size_t characterCount() const { return characters_.size(); }
    // The widest line and the height of all lines, in UI units.
    float width() const { return width_; }
    float height() const { return height_; }

    // Adds the quads to a mesh.
    void appendTo(VertexHelper& mesh) const;

    // "#RRGGBB", "#RRGGBBAA" or a colour name; false for anything else.
    static bool parseColor(std::string_view text, Color& out);

  private:
    enum class Kind { Visible, Tag, Quad, Newline };
    struct Character {
        char32_t code;
        Kind kind;
        float advance;
        // Moves the pen before this character.
        float kerning;
        float quadHeight;
        Color color;
    };

    void parse(std::string_view text, const TextGenerationSettings& settings);
    // Kerning between neighbouring characters; mark-up tags between them do not part them.
    void kern(const Font& font, float fontSize);
    // The first character shown at `from` starts a line and loses its kerning.
    void dropKerningAt(std::size_t from);
    // Length of a tag starting at `at` (0 when the '<' starts none); applies its effect.
    std::size_t readTag(std::size_t at, std::vector<Color>& colors, float fontSize);
    void breakLines(const TextGenerationSettings& settings);
    void place(const TextGenerationSettings& settings);

    std::u32string codes_;
    std::vector<Character> characters_;
    std::vector<Line> lines_;
    std::vector<UIVertex> vertices_;
    std::u32string glyphs_;
    float width_ = 0;
    float height_ = 0;
};

}  // namespace engine
