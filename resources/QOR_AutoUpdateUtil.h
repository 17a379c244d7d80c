#pragma once

#include <filesystem>
#include <string_view>

#include "engine/core/Bytes.h"

// Shared operations of the update steps and the asset loader.
class QOR_AutoUpdateUtil {
  public:
    // Writes a downloaded or copied file as root / fileName. The name comes from a file list or
    // a server, so it must pass the path validator; the file is replaced atomically, so a failed
    // write keeps the old copy. False when nothing was written (empty content, no root, a
    // refused name, a failed write; all but empty content are logged): the caller must then not
    // record the file as present.
    static bool saveFileToLocale(const std::filesystem::path& root, std::string_view fileName,
                                 engine::ByteView bytes);
};
