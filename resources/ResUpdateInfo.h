#pragma once

#include <cstdint>
#include <string>

// One file of a pack list: its path, md5 text and size.
struct ResUpdateInfo {
    std::string path;
    std::string md5;
    std::uint32_t size = 0;
};
