#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The one gate for names that come from outside (file lists, scripts, server replies): a name
// must stay a plain relative path under its root. Refusals are logged; callers then touch nothing.
class PathValidator {
  public:
    // '\' becomes '/', "." segments are dropped; absolute names, drive letters, "..", NUL and
    // empty segments are refused.
    static std::optional<std::string> normalise(std::string_view name);

    // root / normalised name, refused as well when the result (after following links that
    // exist) would leave the root.
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& root,
                                                        std::string_view name);
};

}  // namespace engine
