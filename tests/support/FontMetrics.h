#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

// A font's own metrics at a whole pixel size, read straight from SDL2_ttf: what tests hold the
// engine's text layout and drawing to.
class FontMetrics {
  public:
    // A proportional Latin font with kerning pairs (Debian's fonts-dejavu-core).
    static constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    FontMetrics(const std::string& file, int size);
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    bool isOpen() const { return font_ != nullptr; }
    float advance(char32_t code) const;
    float kerning(char32_t left, char32_t right) const;
    // Where the glyph's ink starts and ends, from its pen.
    float inkLeft(char32_t code) const;
    float inkRight(char32_t code) const;
    // The pen before each character of a one-line text and, last, after it.
    std::vector<float> pens(std::u32string_view text) const;
    float width(std::u32string_view text) const { return pens(text).back(); }

  private:
    TTF_Font* font_ = nullptr;
};
