#include "core/utility.h"

#include <stdexcept>

#include "engine/Md5.h"

std::string utility::Md5Sum(const std::string& fullpath) {
    std::optional<std::string> digest = engine::Md5::fileHex(fullpath, true);
    if (!digest) throw std::runtime_error("cannot read file for MD5: " + fullpath);
    return *digest;
}
