/*
 * Reads and writes PNG data through libspng with a fresh context per call, so nothing is shared
 * between calls. A caller tests the signature, takes the size from the header, allocates pixels
 * for it and hands both back for decoding, which parses the bytes again from the start. The
 * library calls run as a chain on one code: the first that is not zero skips the rest and supplies
 * the reported reason.
 */
#include "engine/assets/PngCodec.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libspng inflates and keeps text and profile chunks: a hostile one, or all of them together,
// must not grow past this. Image data is not bound by it.
constexpr std::size_t kChunkLimit = std::size_t{16} << 20;

void fail(std::string* error, const char* what, int code) {
    if (error) *error = std::string(what) + ": " + spng_strerror(code);
}

// Null on failure, which both callers test before using the context. The limits go in before the
// data, so they hold from the first chunk read. The context reads from `bytes`, which must outlive
// it.
Context openDecoder(ByteView bytes) {
    Context context(spng_ctx_new(0));
    if (!context) return context;
    spng_set_chunk_limits(context.get(), kChunkLimit, kChunkLimit);
    if (spng_set_png_buffer(context.get(), bytes.data(), bytes.size()) != 0) context.reset();
    return context;
}

}  // namespace

bool PngCodec::matches(ByteView bytes) {
    return bytes.size() >= sizeof kSignature &&
           std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::optional<PictureSize> PngCodec::readSize(ByteView bytes, std::string* error) {
    Context context = openDecoder(bytes);
    spng_ihdr header{};
    int code = context ? spng_get_ihdr(context.get(), &header) : SPNG_EMEM;
    if (code != 0) {
        fail(error, "unreadable PNG header", code);
        return std::nullopt;
    }
    // libspng keeps both sides below 2^31, so they fit an int.
    return PictureSize{static_cast<int>(header.width), static_cast<int>(header.height)};
}

bool PngCodec::decode(ByteView bytes, PictureSize size, std::span<Color32> pixels,
                      std::string* error) {
    Context context = openDecoder(bytes);
    std::size_t needed = 0;
    int code =
        context ? spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &needed) : SPNG_EMEM;
    // A 2x2 picture needs 16 bytes, so the span must hold 4 pixels and `size` must say the same; a
    // span of another size stops here, before any write.
    if (code == 0 && (needed != pixels.size_bytes() || pixels.size() != size.pixelCount()))
        code = SPNG_EBUFSIZ;
    // SPNG_DECODE_TRNS turns a tRNS chunk into alpha; without it those pixels would come out
    // opaque.
    if (code == 0)
        code = spng_decode_image(context.get(), pixels.data(), pixels.size_bytes(), SPNG_FMT_RGBA8,
                                 SPNG_DECODE_TRNS);
    if (code != 0) fail(error, "damaged PNG", code);
    return code == 0;
}

Bytes PngCodec::encode(std::span<const Color32> pixels, PictureSize size) {
    Context context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(size.width);
    header.height = static_cast<std::uint32_t>(size.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // Must come before encoding: it gives the context a memory buffer to write to.
    int code = context ? spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) : SPNG_EMEM;
    if (code == 0) code = spng_set_ihdr(context.get(), &header);
    if (code == 0)
        code = spng_encode_image(context.get(), pixels.data(), pixels.size_bytes(), SPNG_FMT_PNG,
                                 SPNG_ENCODE_FINALIZE);
    std::size_t length = 0;
    // The buffer now belongs to this function and came from malloc, hence std::free after the
    // copy.
    void* png = code == 0 ? spng_get_png_buffer(context.get(), &length, &code) : nullptr;
    if (!png) {
        Log::error(std::string("PNG encoding failed: ") + spng_strerror(code));
        return {};
    }
    const auto* begin = static_cast<const std::uint8_t*>(png);
    Bytes out(begin, begin + length);
    std::free(png);
    return out;
}

}  // namespace engine
