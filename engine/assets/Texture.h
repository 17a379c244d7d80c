#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Bytes.h"
#include "engine/core/Color32.h"

namespace engine {

// How sampling treats coordinates outside 0..1.
enum class TextureWrapMode { Repeat, Clamp };

// RGBA pixels in rows from the top. Decodes PNG, JPEG and WebP, encodes PNG and JPEG.
class Texture : public Asset {
  public:
    static constexpr int kMaxSide = 16384;
    // 64 megapixels: 8192 x 8192.
    static constexpr std::int64_t kDefaultMaxPixels = std::int64_t{64} << 20;

    Texture(int width, int height, std::string name = {});

    // Pictures whose header states more pixels than this are refused before decoding.
    static std::int64_t maxPixels();
    static void setMaxPixels(std::int64_t pixels);
    // The side given, for sizes within the limits above; throws std::invalid_argument for
    // others (sizes that scripts ask for).
    static int checkedSide(int side, int otherSide);

    // The format is read from the bytes; nullptr, with an error line and the reason in
    // `error`, for anything unreadable or past the size limits.
    static std::shared_ptr<Texture> decode(ByteView bytes, std::string name = {},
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
    // Every pixel at once: false (nothing changed) unless there is one per pixel.
    bool setPixels(std::span<const Color32> pixels);
    void fill(Color32 color);
    // Grows with every change of the pixels, so that copies kept elsewhere (a backend's
    // uploaded texture) know when to refresh.
    std::uint64_t revision() const { return revision_; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }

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
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
};

}  // namespace engine
