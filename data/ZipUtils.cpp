/*
 * Wraps the engine's zlib calls for callers that prefer exceptions: an empty result becomes a
 * std::runtime_error carrying zlib's reason. DecompressAsString goes through Decompress, so it
 * fails in the same way.
 */
#include "data/ZipUtils.h"

#include <stdexcept>

#include "engine/codec/Zlib.h"

engine::Bytes ZipUtils::Decompress(engine::ByteView stream) {
    std::string error;
    std::optional<engine::Bytes> inflated = engine::Zlib::inflate(stream, &error);
    if (!inflated) throw std::runtime_error(error);
    // Moving out of the optional hands the buffer over without copying it.
    return std::move(*inflated);
}

std::string ZipUtils::DecompressAsString(engine::ByteView stream) {
    const engine::Bytes inflated = Decompress(stream);
    return std::string(engine::asText(inflated));
}

engine::Bytes ZipUtils::Compress(engine::ByteView data) {
    std::string error;
    std::optional<engine::Bytes> deflated = engine::Zlib::deflate(data, -1, &error);
    if (!deflated) throw std::runtime_error(error);
    return std::move(*deflated);
}
