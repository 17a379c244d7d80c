#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {

// Replaces a file as a whole: the bytes go to a temporary name in the same folder, are synced,
// and only then renamed over the real name. A failure leaves the old file as it was.
class AtomicFile {
  public:
    static bool replace(const std::filesystem::path& path, ByteView bytes);
    static bool replace(const std::filesystem::path& path, std::string_view text);
    // The same without a log line, for callers that report in their own words: why it failed
    // goes to `failure`.
    static bool replace(const std::filesystem::path& path, ByteView bytes, std::string& failure);
};

}  // namespace engine
