/*
 * Opens a font through SDL2_ttf and asks it about one glyph or pair at a time; pens() adds the
 * answers up into positions along a line. The font has to be open before anything is measured.
 */
#include "support/FontMetrics.h"

#include <SDL2/SDL_ttf.h>

FontMetrics::FontMetrics(const std::string& file, int size) {
    if (TTF_Init() == 0) font_ = TTF_OpenFont(file.c_str(), size);
}

FontMetrics::~FontMetrics() {
    // The font has to be closed while the library is still initialised.
    if (font_) TTF_CloseFont(font_);
    TTF_Quit();
}

float FontMetrics::advance(char32_t code) const {
    int advance = 0;
    TTF_GlyphMetrics32(font_, code, nullptr, nullptr, nullptr, nullptr, &advance);
    return static_cast<float>(advance);
}

float FontMetrics::kerning(char32_t left, char32_t right) const {
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font_, left, right));
}

float FontMetrics::inkLeft(char32_t code) const {
    // Negative when the ink reaches left of the pen.
    int minX = 0;
    TTF_GlyphMetrics32(font_, code, &minX, nullptr, nullptr, nullptr, nullptr);
    return static_cast<float>(minX);
}

float FontMetrics::inkRight(char32_t code) const {
    int maxX = 0;
    TTF_GlyphMetrics32(font_, code, nullptr, &maxX, nullptr, nullptr, nullptr);
    return static_cast<float>(maxX);
}

std::vector<float> FontMetrics::pens(std::u32string_view text) const {
    // The leading 0 gives an empty text one pen too, so width() can take the last entry. Two
    // characters with advances 10 and 9 and a kerning of -1 give 0, 9, 18.
    std::vector<float> pens{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The last character has no right neighbour to kern with.
        float kern = i + 1 < text.size() ? kerning(text[i], text[i + 1]) : 0;
        pens.push_back(pens.back() + advance(text[i]) + kern);
    }
    return pens;
}
