#pragma once

#include <string>

#include "engine/core/Bytes.h"

// zlib streams of the client's own files. Each call inflates into its own buffer, so the
// download threads and the main thread may use it at the same time; inflating stops at the
// engine's inflate cap (engine::Zlib::setMaxInflatedSize) and throws past it.
class ZipUtils {
  public:
    // Throws std::runtime_error on a damaged, cut-short or oversized stream.
    static engine::Bytes Decompress(engine::ByteView stream);
    static std::string DecompressAsString(engine::ByteView stream);
    static engine::Bytes Compress(engine::ByteView data);
};
