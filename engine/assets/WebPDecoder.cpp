/*
 * Reads WebP data through libwebp's one-call functions, so no state lasts between calls; decoding
 * fills the caller's pixels in place.
 */
#include "engine/assets/WebPDecoder.h"

#include <webp/decode.h>

#include <cstring>

namespace engine {

// Bytes 4 to 7 hold the RIFF size and are skipped.
bool WebPDecoder::matches(ByteView bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<PictureSize> WebPDecoder::readSize(ByteView bytes, std::string* error) {
    PictureSize size;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &size.width, &size.height)) {
        if (error) *error = "unreadable WebP header";
        return std::nullopt;
    }
    return size;
}

bool WebPDecoder::decode(ByteView bytes, PictureSize size, std::span<Color32> pixels,
                         std::string* error) {
    // The count is checked first, since the stride of width * 4 bytes assumes rows of exactly that
    // width.
    if (pixels.size() == size.pixelCount() &&
        WebPDecodeRGBAInto(bytes.data(), bytes.size(),
                           reinterpret_cast<std::uint8_t*>(pixels.data()), pixels.size_bytes(),
                           size.width * 4))
        return true;
    if (error) *error = "damaged WebP";
    return false;
}

}  // namespace engine
