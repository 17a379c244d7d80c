#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/Bytes.h"

namespace engine {

// zlib-format (RFC 1950) streams. Inflating stops at a size cap so that a damaged or hostile
// stream can never make an unbounded allocation.
class Zlib {
  public:
    static constexpr std::size_t kDefaultMaxInflatedSize = std::size_t{256} << 20;

    static std::size_t maxInflatedSize();
    static void setMaxInflatedSize(std::size_t bytes);

    // The whole stream must be present and end properly; otherwise nullopt and, when asked,
    // the reason in `error`.
    static std::optional<Bytes> inflate(ByteView stream, std::string* error = nullptr);
    // nullopt (and the reason in `error`) when zlib refuses, e.g. a level outside -1..9.
    static std::optional<Bytes> deflate(ByteView data, int level = 6, std::string* error = nullptr);
};

}  // namespace engine
