#pragma once

#include <cstdint>
#include <string>

// One file of a file list (package, local, background or server list).
struct AutoUpdateVo {
    // Place of the file's bytes inside a ".map" blob (slice entries only).
    std::int32_t beginPos = 0;
    std::int32_t byteSize = 0;
    // Relative name, '/' as separator, no leading '/': the key of every list.
    std::string file;
    // As the list gives it; compared as text, never computed here.
    std::string md5;
    std::int32_t size = 0;
    // Background pack tag "lv" + number (background list only).
    std::string type;
    // Resource version at which this copy was made; 0 for slices of a ".map" blob.
    std::int64_t version = 0;
};
