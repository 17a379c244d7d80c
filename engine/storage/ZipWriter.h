#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Bytes.h"

namespace engine {

// Builds a zip archive in memory (deflated entries, archive order kept).
class ZipWriter {
  public:
    void addFile(std::string name, Bytes data);
    void addFile(std::string name, std::string_view text);
    void addDirectory(std::string name);
    // nullopt (logged) when libzip refuses the archive.
    std::optional<Bytes> finish() const;

  private:
    std::vector<std::pair<std::string, std::optional<Bytes>>> entries_;
};

}  // namespace engine
