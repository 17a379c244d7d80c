#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Bytes.h"

namespace engine {

// Ogg Vorbis streams through libvorbisfile.
class OggVorbisDecoder {
  public:
    struct Format {
        int channels = 0;
        int frequency = 0;
        // Samples per channel.
        std::int64_t frames = 0;
    };

    static bool matches(ByteView bytes);
    // Decodes the stream's headers and finds its length; nullopt, with the reason in `error`,
    // for anything that is not a sound Vorbis stream.
    static std::optional<Format> readFormat(ByteView bytes, std::string* error);
};

}  // namespace engine
