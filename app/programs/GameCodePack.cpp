// gamecodepack MODULE VERSION_SOURCE PACKAGE_DIR MODULE_VERSION: writes the module compressed
// into the package's resource folder as "gamecode", and the package's "version": the source's
// first line, then "MD5.version".
#include <cstdio>
#include <string>

#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/storage/FileSystem.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: gamecodepack MODULE VERSION_SOURCE PACKAGE_DIR VERSION\n");
        return 2;
    }
    auto module = engine::FileSystem::readAllBytes(argv[1]);
    auto version = engine::FileSystem::readAllText(argv[2]);
    if (!module || !version) {
        std::fprintf(stderr, "gamecodepack: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    auto packed = engine::Zlib::deflate(*module);
    if (!packed) return 1;
    std::string folder = argv[3];
    std::string firstLine = version->substr(0, version->find_first_of("\r\n"));
    std::string text = firstLine + "\n" + engine::Md5::hex(*packed) + "." + argv[4] + "\n";
    engine::FileSystem::makeDirectories(folder + "/MMOResources/Android");
    if (!engine::FileSystem::writeAllBytes(folder + "/MMOResources/Android/gamecode", *packed) ||
        !engine::FileSystem::writeAllText(folder + "/version", text))
        return 1;
    return 0;
}
