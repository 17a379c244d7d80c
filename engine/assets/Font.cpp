#include "engine/assets/Font.h"

namespace engine {

bool Font::isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

float Font::advance(char32_t codePoint, float fontSize) const {
    if (codePoint == U'\n') return 0;
    return isWide(codePoint) ? fontSize : fontSize * 0.5f;
}

std::shared_ptr<const Font> Font::builtIn() {
    static auto font = std::make_shared<const Font>(
        "wqy-microhei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    return font;
}

}  // namespace engine
