/*
 * Lays out rich text as quads in three passes that must run in order: parse fills characters_,
 * breakLines splits them into lines_, and place turns the lines that fit into vertices_ and
 * glyphs_. Each code point, even inside a tag, keeps one character and, on a shown line, four
 * vertices, so quad i belongs to code point i. Characters that draw nothing get empty quads
 * instead of being dropped.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/codec/Utf8.h"

namespace engine {

namespace {

std::string narrow(const std::u32string& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) Utf8::append(out, text[i]);
    return out;
}

// A decimal number with an optional fraction; a trailing '%' is read as the plain number.
float number(std::string_view text) {
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    // from_chars leaves the value alone when nothing parses, so missing or malformed text reads as
    // 0, which the callers treat as not given.
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Returns the text after the key up to the next space and moves `from` past it, so keys must be
// asked for in the order the tag has them. A missing key gives an empty view and leaves `from`
// where it was. The last value may carry the closing "/>", which number ignores.
std::string_view field(std::string_view tag, std::string_view key, std::size_t& from) {
    std::size_t at = tag.find(key, from);
    if (at == std::string_view::npos) return {};
    at += key.size();
    std::size_t end = tag.find(' ', at);
    if (end == std::string_view::npos) end = tag.size();
    from = end;
    return tag.substr(at, end - at);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Accepts a lowercase name, #RRGGBB or #RRGGBBAA, and writes `out` only on success. Without alpha
// digits the colour is opaque: "#ff8000" gives 1, 0.502, 0, 1.
bool TextLayout::parseColor(std::string_view text, Color& out) {
    static const std::pair<std::string_view, Color> names[] = {
        {"black", {0, 0, 0, 1}},         {"blue", {0, 0, 1, 1}},
        {"cyan", {0, 1, 1, 1}},          {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},          {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.647f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}},
        {"red", {1, 0, 0, 1}},           {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}}};
    for (const auto& [name, color] : names) {
        if (text == name) {
            out = color;
            return true;
        }
    }
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

void TextLayout::populate(std::string_view text, const TextGenerationSettings& settings) {
    parse(text, settings);
    breakLines(settings);
    place(settings);
}

// Tries to read a tag at a '<'. Returns the code points consumed, having added as many characters,
// or 0 with nothing added, in which case parse shows the '<' as ordinary text.
std::size_t TextLayout::readTag(std::size_t at, std::vector<Color>& colors, float fontSize) {
    std::size_t close = codes_.find(U'>', at);
    if (close == std::u32string::npos) return 0;
    std::string tag = narrow(codes_, at, close + 1);
    std::size_t length = close + 1 - at;
    auto mark = [&](Kind kind) {
        for (std::size_t i = 0; i < length; ++i) {
            characters_.push_back({codes_[at + i], kind, 0, 0, 0, colors.back()});
        }
    };
    Color color;
    // Cuts off "<color=" and the '>': "<color=red>" has 11 characters, so substr(7, 3) leaves
    // "red".
    if (tag.starts_with("<color=") && parseColor(tag.substr(7, tag.size() - 8), color)) {
        mark(Kind::Tag);
        // Scaled by the base colour's alpha, so fading the whole text also fades its coloured
        // parts.
        colors.push_back({color.r, color.g, color.b, color.a * colors.front().a});
        return length;
    }
    if (tag == "</color>") {
        mark(Kind::Tag);
        // The base colour stays on the stack through surplus closing tags, since each character
        // reads colors.back().
        if (colors.size() > 1) colors.pop_back();
        return length;
    }
    if (tag.starts_with("<quad ") && tag.ends_with("/>")) {
        std::size_t from = 0;
        float size = number(field(tag, "size=", from));
        float width = number(field(tag, "width=", from));
        float height = number(field(tag, "height=", from));
        mark(Kind::Tag);
        // The tag's '<' carries the picture and the rest stays without width. With size=20 width=3
        // height=2 it is 20 high and advances 30.
        Character& first = characters_[characters_.size() - length];
        first.kind = Kind::Quad;
        first.quadHeight = size > 0 ? size : fontSize;
        first.advance = height > 0 ? first.quadHeight * width / height : first.quadHeight;
        return length;
    }
    for (std::string_view plain : {"<b>", "</b>", "<i>", "</i>", "</size>"}) {
        if (tag == plain) {
            mark(Kind::Tag);
            return length;
        }
    }
    // A valid size tag is hidden but leaves the font size as it is; one without a positive number
    // stays visible as text.
    if (tag.starts_with("<size=") && number(tag.substr(6, tag.size() - 7)) > 0) {
        mark(Kind::Tag);
        return length;
    }
    return 0;
}

void TextLayout::parse(std::string_view text, const TextGenerationSettings& settings) {
    codes_.clear();
    std::size_t pos = 0;
    char32_t code;
    while (Utf8::next(text, pos, code)) codes_.push_back(code);
    characters_.clear();
    std::vector<Color> colors{settings.color};
    const Font& font = *(settings.font ? settings.font : Font::builtIn());
    for (std::size_t i = 0; i < codes_.size();) {
        if (settings.richText && codes_[i] == U'<') {
            if (std::size_t length = readTag(i, colors, settings.fontSize)) {
                i += length;
                continue;
            }
        }
        Kind kind = codes_[i] == U'\n' ? Kind::Newline : Kind::Visible;
        characters_.push_back(
            {codes_[i], kind, font.advance(codes_[i], settings.fontSize), 0, 0, colors.back()});
        ++i;
    }
    kern(font, settings.fontSize);
}

// Stores each pair's kerning on its right-hand character. Tags are skipped, so A and V in "A<b>V"
// still kern, while a newline or quad ends the pair.
void TextLayout::kern(const Font& font, float fontSize) {
    char32_t previous = 0;
    for (Character& c : characters_) {
        if (c.kind == Kind::Tag) continue;
        if (c.kind != Kind::Visible) {
            previous = 0;
            continue;
        }
        if (previous) c.kerning = font.kerning(previous, c.code, fontSize);
        previous = c.code;
    }
}

// The first character of a wrapped line has no left neighbour any more; tags in front of it are
// passed over.
void TextLayout::dropKerningAt(std::size_t from) {
    for (std::size_t i = from; i < characters_.size(); ++i) {
        if (characters_[i].kind == Kind::Tag) continue;
        characters_[i].kerning = 0;
        return;
    }
}

void TextLayout::breakLines(const TextGenerationSettings& settings) {
    lines_.clear();
    // A limit of 0 turns wrapping off.
    float limit =
        settings.horizontalOverflow == HorizontalWrapMode::Wrap ? settings.generationExtents.x : 0;
    float lineHeight = settings.fontSize * settings.lineSpacing;
    Line line{0, 0, lineHeight, 0};
    std::size_t lastSpace = std::string::npos;
    auto widthOf = [&](std::size_t from, std::size_t to) {
        float w = 0;
        for (std::size_t i = from; i < to; ++i)
            w += characters_[i].kerning + characters_[i].advance;
        return w;
    };
    for (std::size_t i = 0; i < characters_.size(); ++i) {
        const Character& c = characters_[i];
        if (c.kind == Kind::Newline) {
            lines_.push_back(line);
            line = {i + 1, 0, lineHeight, 0};
            lastSpace = std::string::npos;
            continue;
        }
        // Tags have no advance and so never wrap, and a line's first character stays even if too
        // wide, so each line makes progress. The small tolerance absorbs float rounding on exact
        // fits.
        bool overflows = limit > 0 && c.advance > 0 &&
                         line.width + c.kerning + c.advance > limit + 1e-3f &&
                         i > line.firstCharacter;
        // Spaces may hang past the limit. With limit 50 and 10 per character, "abc defg" overflows
        // at 'e': the break falls at 'd', the first line is 40 wide, and the new one starts at 10
        // before 'e' is added.
        if (overflows && c.code != U' ') {
            // Break after the last space when the line has one, else before this character.
            std::size_t breakAt =
                lastSpace != std::string::npos && !Font::isWide(c.code) ? lastSpace + 1 : i;
            line.width = widthOf(line.firstCharacter, breakAt);
            lines_.push_back(line);
            // Must precede the widthOf below, and when the break is at `i` it also clears the
            // kerning that `c` adds further down.
            dropKerningAt(breakAt);
            line = {breakAt, 0, lineHeight, widthOf(breakAt, i)};
            lastSpace = std::string::npos;
        }
        if (c.code == U' ') lastSpace = i;
        line.width += c.kerning + c.advance;
    }
    // Runs even for empty text, so there is at least one line.
    lines_.push_back(line);
}

void TextLayout::place(const TextGenerationSettings& settings) {
    vertices_.clear();
    glyphs_.clear();
    float w = settings.generationExtents.x, h = settings.generationExtents.y;
    float left = -settings.pivot.x * w, bottom = -settings.pivot.y * h;
    std::size_t shown = lines_.size();
    float lineHeight = settings.fontSize * settings.lineSpacing;
    if (settings.verticalOverflow == VerticalWrapMode::Truncate && h > 0 && lineHeight > 0) {
        // Only whole lines count: height 40 with line height 16 shows 2, and a height below one
        // line shows none.
        shown = std::min(shown, static_cast<std::size_t>(std::floor(h / lineHeight + 1e-4f)));
    }
    width_ = 0;
    // The measured size covers all lines, including those cut off.
    for (const Line& line : lines_) width_ = std::max(width_, line.width);
    height_ = static_cast<float>(lines_.size()) * lineHeight;
    float block = static_cast<float>(shown) * lineHeight;
    // Relies on the enum's order, three columns per row: MiddleRight is 5, so column 2 and row 1.
    int column = static_cast<int>(settings.alignment) % 3;
    int row = static_cast<int>(settings.alignment) / 3;
    // With y upwards, height 100, pivot 0.5 and a block of 40, the top is 50, 20 or -10 for upper,
    // middle and lower.
    float top = row == 0 ? bottom + h : row == 1 ? bottom + h / 2 + block / 2 : bottom + block;
    for (std::size_t l = 0; l < shown; ++l) {
        Line& line = lines_[l];
        line.top = top - static_cast<float>(l) * lineHeight;
        float x = column == 0   ? left
                  : column == 1 ? left + w / 2 - line.width / 2
                                : left + w - line.width;
        std::size_t end = l + 1 < lines_.size() ? lines_[l + 1].firstCharacter : characters_.size();
        float base = line.top - settings.fontSize;
        for (std::size_t i = line.firstCharacter; i < end; ++i) {
            const Character& c = characters_[i];
            x += c.kerning;
            float quadTop = c.kind == Kind::Quad ? base + c.quadHeight : line.top;
            float right = c.kind == Kind::Tag || c.kind == Kind::Newline ? x : x + c.advance;
            // Tags and newlines collapse to a point on the base line, yet still emit four
            // vertices.
            if (c.kind == Kind::Tag || c.kind == Kind::Newline) quadTop = base;
            vertices_.push_back({{x, quadTop, 0}, c.color, {0, 1}});
            vertices_.push_back({{right, quadTop, 0}, c.color, {1, 1}});
            vertices_.push_back({{right, base, 0}, c.color, {1, 0}});
            vertices_.push_back({{x, base, 0}, c.color, {0, 0}});
            // One entry per quad; 0 marks quads without a glyph to draw.
            glyphs_.push_back(c.kind == Kind::Visible && c.code != U' ' ? c.code : 0);
            x += c.advance;
        }
    }
}

void TextLayout::appendTo(VertexHelper& mesh) const {
    for (std::size_t i = 0; i + 3 < vertices_.size(); i += 4) {
        mesh.addUIVertexQuad({vertices_[i], vertices_[i + 1], vertices_[i + 2], vertices_[i + 3]});
    }
}

}  // namespace engine
