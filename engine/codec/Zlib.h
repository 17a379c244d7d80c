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

    // What a stream that stops before its end gives.
    enum class CutShort { Fails, KeepsWhatInflated };

    // The whole stream must be present and end properly; otherwise nullopt and, when asked,
    // the reason in `error`. With KeepsWhatInflated a stream that simply stops early gives the
    // bytes inflated so far, and `error` still names the cut.
    static std::optional<Bytes> inflate(ByteView stream, std::string* error = nullptr,
                                        CutShort cutShort = CutShort::Fails);
    // A gzip (RFC 1952) stream, checked and capped as inflate is.
    static std::optional<Bytes> gunzip(ByteView stream, std::string* error = nullptr);
    // nullopt (and the reason in `error`) when zlib refuses, e.g. a level outside -1..9.
    static std::optional<Bytes> deflate(ByteView data, int level = 6, std::string* error = nullptr);
    // The gzip form of the data (tests and tools write it).
    static std::optional<Bytes> gzip(ByteView data, std::string* error = nullptr);

  private:
    static std::optional<Bytes> inflateWith(int windowBits, ByteView stream, std::string* error,
                                            CutShort cutShort);
};

}  // namespace engine
