#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Bytes.h"
#include "engine/core/Color32.h"

namespace engine {

// RGBA pixels in rows from the top. Decodes PNG and JPEG (stb) and WebP (libwebp).
class Texture : public Asset {
  public:
    static constexpr int kMaxSide = 16384;

    Texture(int width, int height, std::string name = {});

    // The format is read from the bytes; nullptr (reason in `error`) for anything unreadable.
    static std::shared_ptr<Texture> decode(ByteView bytes, std::string name = {},
                                           std::string* error = nullptr);
    static std::shared_ptr<Texture> decodeWebP(ByteView bytes, std::string name = {},
                                               std::string* error = nullptr);
    // 2x2, every pixel transparent black.
    static std::shared_ptr<Texture> blank();

    // Replaces size and pixels with the decoded picture; false leaves the texture as it was.
    bool loadImage(ByteView bytes, std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Color32>& pixels() const { return pixels_; }
    // Coordinates outside the texture are clamped to its edge.
    Color32 getPixel(int x, int y) const;
    void setPixel(int x, int y, Color32 color);
    // Grows with every change of the pixels, so that copies kept elsewhere (a backend's
    // uploaded texture) know when to refresh.
    std::uint64_t revision() const { return revision_; }

    // A new texture of the given size, sampled bilinearly.
    std::shared_ptr<Texture> resized(int width, int height) const;
    // quality 1..100
    Bytes encodeToJpg(int quality = 75) const;
    Bytes encodeToPng() const;

  private:
    int width_;
    int height_;
    std::vector<Color32> pixels_;
    std::uint64_t revision_ = 0;
};

}  // namespace engine
