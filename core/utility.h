#pragma once

#include <string>

// Scene-graph helpers, file digests and UI rectangle sizes.
class utility {
  public:
    // MD5 of the whole file as 32 upper-case hexadecimal digits. Throws std::runtime_error when
    // the file is missing or cannot be read.
    static std::string Md5Sum(const std::string& fullpath);
};
