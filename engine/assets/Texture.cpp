/*
 * Holds pixels in memory and moves them in and out of picture formats. Decoding finds the codec by
 * the leading bytes, reads the stated size, checks it against the limits, and only then allocates
 * and decodes; a refusal at any of these steps logs and returns null. loadImage runs the same path
 * into a temporary texture and takes over its contents. The methods here that change pixels also
 * advance the revision.
 */
#include "engine/assets/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>

#include "engine/assets/JpegCodec.h"
#include "engine/assets/PngCodec.h"
#include "engine/assets/WebPDecoder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Shared by all textures; atomic so that one thread may change it while another decodes.
std::atomic<std::int64_t> maxPixelCount{Texture::kDefaultMaxPixels};

struct PictureFormat {
    bool (*matches)(ByteView bytes);
    std::optional<PictureSize> (*readSize)(ByteView bytes, std::string* error);
    bool (*decode)(ByteView bytes, PictureSize size, std::span<Color32> pixels, std::string* error);
};

// Tried from top to bottom, and the first match wins.
constexpr PictureFormat kFormats[] = {
    {PngCodec::matches, PngCodec::readSize, PngCodec::decode},
    {JpegCodec::matches, JpegCodec::readSize, JpegCodec::decode},
    {WebPDecoder::matches, WebPDecoder::readSize, WebPDecoder::decode},
};

const PictureFormat* formatOf(ByteView bytes) {
    for (const auto& format : kFormats)
        if (format.matches(bytes)) return &format;
    return nullptr;
}

std::shared_ptr<Texture> refuse(const std::string& name, std::string* error, std::string reason) {
    Log::error("picture " + (name.empty() ? std::string() : name + " ") + "refused: " + reason);
    if (error) *error = std::move(reason);
    return nullptr;
}

// Why a picture of this size is not decoded, if it is not.
std::optional<std::string> sizeProblem(PictureSize size) {
    const std::string stated = std::to_string(size.width) + "x" + std::to_string(size.height);
    if (size.width <= 0 || size.height <= 0 || size.width > Texture::kMaxSide ||
        size.height > Texture::kMaxSide)
        return "picture size " + stated;
    // Both sides can pass while the product does not: 16384 x 16384 is 268435456 pixels, four
    // times the default limit.
    if (static_cast<std::int64_t>(size.pixelCount()) > Texture::maxPixels())
        return stated + " is past the limit of " + std::to_string(Texture::maxPixels()) + " pixels";
    return std::nullopt;
}

// b - a is computed as int, so it may be negative. From 10 to 20 at t 0.25 gives 12.5, which
// lround takes to 13.
std::uint8_t lerp(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

// The PNG and WebP codecs fill Color32 arrays as raw bytes, four to a pixel.
static_assert(sizeof(Color32) == 4);

// Sides below 1 become 1, so getPixel's clamp has a valid range. pixels_ is sized from the two
// members, which are declared, and so set, before it.
Texture::Texture(int width, int height, std::string name)
    : Asset(std::move(name), AssetKind::Texture),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_) {}

int Texture::checkedSide(int side, int otherSide) {
    if (auto problem = sizeProblem({side, otherSide})) throw std::invalid_argument(*problem);
    return side;
}

std::int64_t Texture::maxPixels() {
    return maxPixelCount.load();
}

void Texture::setMaxPixels(std::int64_t pixels) {
    maxPixelCount.store(pixels);
}

std::shared_ptr<Texture> Texture::decode(ByteView bytes, std::string name, std::string* error) {
    const PictureFormat* format = formatOf(bytes);
    if (!format) return refuse(name, error, "not a PNG, JPEG or WebP picture");
    std::string reason;
    auto size = format->readSize(bytes, &reason);
    if (!size) return refuse(name, error, reason);
    if (auto problem = sizeProblem(*size)) return refuse(name, error, *problem);
    auto texture = std::make_shared<Texture>(size->width, size->height, std::move(name));
    // name has been moved into the texture by now, so the message takes it from there.
    if (!format->decode(bytes, *size, texture->pixels_, &reason))
        return refuse(texture->name(), error, reason);
    return texture;
}

std::shared_ptr<Texture> Texture::blank() {
    return std::make_shared<Texture>(2, 2);
}

// The members change only after a successful decode. wrapMode_ stays, and the revision goes on
// from this texture's own count, not the temporary's.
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

// Unlike reads, writes outside are dropped: clamping them would paint over edge pixels.
void Texture::setPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = color;
    ++revision_;
}

bool Texture::setPixels(std::span<const Color32> pixels) {
    if (pixels.size() != pixels_.size()) return false;
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
    ++revision_;
    return true;
}

void Texture::fill(Color32 color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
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
            // From 4 pixels wide to 2, sx is 2 and x 0 maps to 0.5 * 2 - 0.5 = 0.5, an even mix of
            // source pixels 0 and 1. From 2 to 4, x 0 maps to -0.25, which is raised to 0.
            float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
            int x0 = static_cast<int>(fx);
            float tx = fx - x0;
            // At the last column or row the +1 neighbours can lie outside; getPixel clamps them,
            // so the edge pixel is mixed with itself.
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
    return JpegCodec::encode(pixels_, {width_, height_}, quality);
}

Bytes Texture::encodeToPng() const {
    return PngCodec::encode(pixels_, {width_, height_});
}

}  // namespace engine
