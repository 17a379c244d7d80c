#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Bytes.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Bundle;

// A font file and the metrics the layout measures with: the font's own advances and kerning
// (FreeType through SDL2_ttf, which needs no window), so layout is the same with or without one.
// Metrics are taken at whole pixel sizes and cached per size and code point; a fractional size
// scales those of the nearest whole one. Used from the main thread only.
class Font {
  public:
    Font(std::string name, std::string file);
    // A font held in memory (a bundle's asset); `file` names it in messages.
    Font(std::string name, std::string file, Bytes data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }

    // In pixels of the font size; a line break takes no room.
    float advance(char32_t codePoint, float fontSize) const;
    // The change to the pen between two adjacent characters.
    float kerning(char32_t left, char32_t right, float fontSize) const;
    // The face that measures and draws at a whole pixel size; null (with one warning line)
    // when the file cannot be opened, and the layout then falls back to an estimate (half the
    // size for narrow characters, the full size for wide ones).
    TTF_Font* face(int pixelSize) const;
    // The whole pixel size that measures and draws `fontSize`.
    static int pixelSize(float fontSize);
    static bool isWide(char32_t codePoint);

    // The system's CJK-capable font.
    static std::shared_ptr<const Font> builtIn();
    // The font among the package's built-in resources by name (".ttf", ".ttc" or ".otf" may
    // be appended); null when there is none or the file is not a font.
    static std::shared_ptr<const Font> fromPackage(std::string_view name);
    // The font asset of that name in the bundle, read from the bundle's bytes; null when the
    // bundle holds none of that name.
    static std::shared_ptr<const Font> fromBundle(Bundle& bundle, std::string_view name);

  private:
    static std::uint64_t key(int pixelSize, char32_t left, char32_t right = 0);

    std::string name_;
    std::string file_;
    // Empty for a font read from its file.
    Bytes data_;
    mutable bool ownsTtf_ = false;
    mutable bool missingLogged_ = false;
    mutable std::map<int, TTF_Font*> faces_;
    mutable std::unordered_map<std::uint64_t, float> advances_;
    mutable std::unordered_map<std::uint64_t, float> kernings_;
};

}  // namespace engine
