/*
 * Converts between JPEG data and RGBA pixels through TurboJPEG, with a new handle for each call
 * and no shared state. A caller takes the size from readSize(), provides a buffer of that many
 * pixels and passes both to decode().
 */
#include "engine/assets/JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct HandleDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDestroy>;

// A null handle means that TurboJPEG could not be set up, so there is nothing to ask for a
// message.
void fail(std::string* error, const char* what, void* handle) {
    if (error) *error = std::string(what) + ": " + (handle ? tjGetErrorStr2(handle) : "no memory");
}

}  // namespace

bool JpegCodec::matches(ByteView bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<PictureSize> JpegCodec::readSize(ByteView bytes, std::string* error) {
    Handle handle(tjInitDecompress());
    PictureSize size;
    int subsampling = 0, colorspace = 0;
    if (!handle || tjDecompressHeader3(handle.get(), bytes.data(), bytes.size(), &size.width,
                                       &size.height, &subsampling, &colorspace) != 0) {
        fail(error, "unreadable JPEG header", handle.get());
        return std::nullopt;
    }
    return size;
}

bool JpegCodec::decode(ByteView bytes, PictureSize size, std::span<Color32> pixels,
                       std::string* error) {
    // TurboJPEG is given only a pointer and the dimensions, so this check is what keeps it from
    // writing past the end of the buffer.
    if (pixels.size() != size.pixelCount()) {
        if (error) *error = "JPEG buffer does not match its size";
        return false;
    }
    Handle handle(tjInitDecompress());
    // A progressive picture with thousands of scans costs minutes of work for a few bytes.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (!handle || tjDecompress2(handle.get(), bytes.data(), bytes.size(),
                                 reinterpret_cast<unsigned char*>(pixels.data()), size.width,
                                 size.width * 4, size.height, TJPF_RGBA, flags) != 0) {
        fail(error, "damaged JPEG", handle.get());
        return false;
    }
    return true;
}

// Alpha is lost, since JPEG has none. A quality of 0 is taken as 1 and 150 as 100; a failure is
// logged and gives empty bytes.
Bytes JpegCodec::encode(std::span<const Color32> pixels, PictureSize size, int quality) {
    Handle handle(tjInitCompress());
    // Starting from null lets TurboJPEG allocate the output, which must then go back through
    // tjFree on both paths.
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (!handle || tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(pixels.data()),
                               size.width, size.width * 4, size.height, TJPF_RGBA, &jpeg, &length,
                               TJSAMP_420, std::clamp(quality, 1, 100), 0) != 0) {
        std::string reason;
        fail(&reason, "JPEG encoding failed", handle.get());
        Log::error(reason);
        tjFree(jpeg);
        return {};
    }
    Bytes out(jpeg, jpeg + length);
    tjFree(jpeg);
    return out;
}

}  // namespace engine
