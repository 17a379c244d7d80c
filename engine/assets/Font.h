#pragma once

#include <memory>
#include <string>

namespace engine {

// A font: its name, the file the drawing backend renders glyphs from, and the metric the
// layout measures with. The metric is a fixed advance (half the size for narrow characters,
// the full size for wide ones) so that layout is the same with or without a window.
class Font {
  public:
    Font(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }

    float advance(char32_t codePoint, float fontSize) const;
    static bool isWide(char32_t codePoint);

    // The system's CJK-capable font.
    static std::shared_ptr<const Font> builtIn();

  private:
    std::string name_;
    std::string file_;
};

}  // namespace engine
