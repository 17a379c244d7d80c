/*
 * Measures text with the font's own metrics and opens its faces on demand. advance() and kerning()
 * round the size to a whole one, look in their cache, ask face() on a miss and scale the result
 * back to the requested size. face() starts SDL2_ttf on first need and keeps each face until the
 * destructor, so making a Font opens no face.
 */
#include "engine/assets/Font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

// Bigger sizes are measured at this one and scaled, so a size from data cannot open a face of
// any size.
constexpr int kLargestPixelSize = 4096;

// TrueType, OpenType and font collections begin with one of these tags.
bool hasFontTag(const std::filesystem::path& path) {
    std::array<char, 4> tag{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(tag.data(), tag.size())) return false;
    const std::string_view read(tag.data(), tag.size());
    // The length is given because this tag starts with a zero byte, which would end a plain C
    // string at once.
    return read == std::string_view("\0\1\0\0", 4) || read == "true" || read == "OTTO" ||
           read == "ttcf";
}

}  // namespace

Font::Font(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}

Font::Font(std::string name, std::string file, Bytes data)
    : name_(std::move(name)), file_(std::move(file)), data_(std::move(data)) {}

Font::~Font() {
    for (auto& [size, face] : faces_) {
        // Null entries stand for sizes that failed to open.
        if (face) TTF_CloseFont(face);
    }
    // SDL2_ttf counts its users; the faces need it until they are closed.
    if (ownsTtf_) TTF_Quit();
}

bool Font::isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

int Font::pixelSize(float fontSize) {
    // Written as a negation so that NaN also ends up at 1, along with zero and negative sizes.
    if (!(fontSize > 1)) return 1;
    return static_cast<int>(std::lround(std::min(fontSize, static_cast<float>(kLargestPixelSize))));
}

std::uint64_t Font::key(int pixelSize, char32_t left, char32_t right) {
    // Code points take 21 bits each.
    constexpr std::uint64_t codeBits = 0x1FFFFF;
    // The size sits above two 21-bit code points; at no more than 4096 it takes 13 bits, so 55 of
    // the 64 are used and no two keys coincide.
    return static_cast<std::uint64_t>(pixelSize) << 42 | (left & codeBits) << 21 |
           (right & codeBits);
}

TTF_Font* Font::face(int pixelSize) const {
    // The null goes in first, so a size that cannot be opened is remembered and not tried again.
    auto [found, added] = faces_.try_emplace(pixelSize, nullptr);
    if (!added) return found->second;
    if (!ownsTtf_) ownsTtf_ = TTF_Init() == 0;
    if (ownsTtf_) {
        // A face from memory reads from `data_` while it is open, so those bytes must not change
        // or move before it is closed. The 1 lets SDL2_ttf close the stream itself.
        found->second =
            data_.empty()
                ? TTF_OpenFont(file_.c_str(), pixelSize)
                : TTF_OpenFontRW(SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size())),
                                 1, pixelSize);
    }
    if (!found->second && !missingLogged_) {
        missingLogged_ = true;
        Log::warning("font " + file_ + ": " + TTF_GetError() +
                     "; text is measured by estimate and not drawn");
    }
    return found->second;
}

float Font::advance(char32_t codePoint, float fontSize) const {
    if (codePoint == U'\n') return 0;
    int size = pixelSize(fontSize);
    auto [found, added] = advances_.try_emplace(key(size, codePoint), 0.0f);
    if (added) {
        int pixels = 0;
        TTF_Font* font = face(size);
        if (font &&
            TTF_GlyphMetrics32(font, codePoint, nullptr, nullptr, nullptr, nullptr, &pixels) == 0) {
            found->second = static_cast<float>(pixels);
        } else {
            found->second = isWide(codePoint) ? size : size * 0.5f;
        }
    }
    // A size of 12.5 is measured at 13, so a 13-pixel advance becomes 12.5; size 8192 is measured
    // at 4096 and doubled.
    return found->second * fontSize / static_cast<float>(size);
}

float Font::kerning(char32_t left, char32_t right, float fontSize) const {
    int size = pixelSize(fontSize);
    // The zero stays cached when there is no face, so estimated text has no kerning.
    auto [found, added] = kernings_.try_emplace(key(size, left, right), 0.0f);
    if (added) {
        if (TTF_Font* font = face(size)) {
            found->second = static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, left, right));
        }
    }
    return found->second * fontSize / static_cast<float>(size);
}

std::shared_ptr<const Font> Font::builtIn() {
    static auto font = std::make_shared<const Font>(
        "wqy-microhei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    return font;
}

std::shared_ptr<const Font> Font::fromPackage(std::string_view name) {
    auto path = Application::builtInFile(name, {"", ".ttf", ".ttc", ".otf"});
    // Checked here because a face is opened only later: any other file would give a Font that can
    // only estimate.
    if (!path || !hasFontTag(*path)) return nullptr;
    return std::make_shared<const Font>(path->stem().string(), path->string());
}

std::shared_ptr<const Font> Font::fromBundle(Bundle& bundle, std::string_view name) {
    auto asset = bundle.load<DataAsset>(name, AssetKind::Font);
    if (!asset) return nullptr;
    // The bytes are copied into the font, so it keeps working after the bundle is unloaded.
    return std::make_shared<const Font>(asset->name(), bundle.name() + "/" + asset->name(),
                                        asset->bytes());
}

}  // namespace engine
