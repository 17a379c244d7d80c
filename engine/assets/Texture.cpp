#include "engine/assets/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

bool isWebP(ByteView bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::shared_ptr<Texture> refuse(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return nullptr;
}

bool sizeFits(int width, int height) {
    return width > 0 && height > 0 && width <= Texture::kMaxSide && height <= Texture::kMaxSide;
}

std::shared_ptr<Texture> fromRgba(const std::uint8_t* rgba, int width, int height,
                                  std::string name) {
    auto texture = std::make_shared<Texture>(width, height, std::move(name));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
            texture->setPixel(x, y, {p[0], p[1], p[2], p[3]});
        }
    return texture;
}

std::vector<std::uint8_t> toRgba(const std::vector<Color32>& pixels) {
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    std::memcpy(rgba.data(), pixels.data(), rgba.size());
    return rgba;
}

void appendTo(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::uint8_t lerp(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

static_assert(sizeof(Color32) == 4);

Texture::Texture(int width, int height, std::string name)
    : Asset(std::move(name), AssetKind::Texture),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_) {}

std::shared_ptr<Texture> Texture::decode(ByteView bytes, std::string name, std::string* error) {
    if (isWebP(bytes)) return decodeWebP(bytes, std::move(name), error);
    int width = 0, height = 0, channels = 0;
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels))
        return refuse(error, "not a PNG, JPEG or WebP picture");
    if (!sizeFits(width, height))
        return refuse(error,
                      "picture size " + std::to_string(width) + "x" + std::to_string(height));
    stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
    if (!rgba) return refuse(error, std::string("damaged picture: ") + stbi_failure_reason());
    auto texture = fromRgba(rgba, width, height, std::move(name));
    stbi_image_free(rgba);
    return texture;
}

std::shared_ptr<Texture> Texture::decodeWebP(ByteView bytes, std::string name, std::string* error) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height))
        return refuse(error, "not a WebP picture");
    if (!sizeFits(width, height))
        return refuse(error,
                      "picture size " + std::to_string(width) + "x" + std::to_string(height));
    std::uint8_t* rgba = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    if (!rgba) return refuse(error, "damaged WebP picture");
    auto texture = fromRgba(rgba, width, height, std::move(name));
    WebPFree(rgba);
    return texture;
}

std::shared_ptr<Texture> Texture::blank() {
    return std::make_shared<Texture>(2, 2);
}

bool Texture::loadImage(ByteView bytes, std::string* error) {
    auto decoded = decode(bytes, name(), error);
    if (!decoded) return false;
    width_ = decoded->width_;
    height_ = decoded->height_;
    pixels_ = std::move(decoded->pixels_);
    ++revision_;
    return true;
}

Color32 Texture::getPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture::setPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
    ++revision_;
}

std::shared_ptr<Texture> Texture::resized(int width, int height) const {
    auto out = std::make_shared<Texture>(width, height, name());
    const float sx = static_cast<float>(width_) / out->width_;
    const float sy = static_cast<float>(height_) / out->height_;
    for (int y = 0; y < out->height_; ++y) {
        // Pixel centres map onto pixel centres.
        float fy = std::max(0.0f, (y + 0.5f) * sy - 0.5f);
        int y0 = static_cast<int>(fy);
        float ty = fy - y0;
        for (int x = 0; x < out->width_; ++x) {
            float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
            int x0 = static_cast<int>(fx);
            float tx = fx - x0;
            Color32 a = getPixel(x0, y0), b = getPixel(x0 + 1, y0);
            Color32 c = getPixel(x0, y0 + 1), d = getPixel(x0 + 1, y0 + 1);
            auto mix = [&](std::uint8_t Color32::*channel) {
                return lerp(lerp(a.*channel, b.*channel, tx), lerp(c.*channel, d.*channel, tx), ty);
            };
            out->setPixel(x, y,
                          {mix(&Color32::r), mix(&Color32::g), mix(&Color32::b), mix(&Color32::a)});
        }
    }
    return out;
}

Bytes Texture::encodeToJpg(int quality) const {
    Bytes out;
    auto rgba = toRgba(pixels_);
    stbi_write_jpg_to_func(appendTo, &out, width_, height_, 4, rgba.data(),
                           std::clamp(quality, 1, 100));
    return out;
}

Bytes Texture::encodeToPng() const {
    Bytes out;
    auto rgba = toRgba(pixels_);
    stbi_write_png_to_func(appendTo, &out, width_, height_, 4, rgba.data(), width_ * 4);
    return out;
}

}  // namespace engine
