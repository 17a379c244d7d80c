#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bytes.h"

namespace engine {

// Plain file and folder operations. Failures are logged and answered with an empty or false
// result; nothing throws.
class FileSystem {
  public:
    using Path = std::filesystem::path;

    static std::optional<Bytes> readAllBytes(const Path& path);
    // UTF-8 text; a leading byte-order mark is skipped.
    static std::optional<std::string> readAllText(const Path& path);
    // Creates missing parent folders. Not atomic: use AtomicFile for files that matter.
    static bool writeAllBytes(const Path& path, ByteView bytes);
    static bool writeAllText(const Path& path, std::string_view text);
    static bool appendLine(const Path& path, std::string_view line);

    static bool exists(const Path& path);
    static bool isFile(const Path& path);
    static bool isDirectory(const Path& path);
    // Size in bytes, -1 when the file is missing.
    static std::int64_t length(const Path& path);
    // Deletes a file or a whole folder; a missing one counts as deleted.
    static bool remove(const Path& path);
    static bool makeDirectories(const Path& path);
    // Names of the direct sub-folders, sorted; hidden ones (leading '.') only when asked.
    static std::vector<std::string> listFolders(const Path& path, bool includeHidden = false);
    // Binary read/write stream other openers can share; created when missing.
    static std::unique_ptr<std::fstream> openShared(const Path& path);
};

}  // namespace engine
