#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/assets/PictureSize.h"
#include "engine/core/Bytes.h"
#include "engine/core/Color32.h"

namespace engine {

// PNG pictures through libspng, as RGBA pixels in rows from the top.
class PngCodec {
  public:
    static bool matches(ByteView bytes);
    // The size from the header alone; nullopt, with the reason in `error`, when it is unreadable.
    static std::optional<PictureSize> readSize(ByteView bytes, std::string* error);
    // Decodes into `pixels`, which holds exactly the pixels of `size` (as readSize gave it).
    static bool decode(ByteView bytes, PictureSize size, std::span<Color32> pixels,
                       std::string* error);
    // Empty, with an error line, when libspng refuses.
    static Bytes encode(std::span<const Color32> pixels, PictureSize size);
};

}  // namespace engine
