// samplescriptpack PACKAGE_DIR SCRIPT_FOLDER: packs the folder's .lua files into the package's
// script pack "plugin".
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/utility.h"
#include "engine/storage/FileSystem.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: samplescriptpack PACKAGE_DIR SCRIPT_FOLDER\n");
        return 2;
    }
    utility::CustomPack entries;
    std::error_code error;
    // With the error code overload, a folder that cannot be opened gives an empty loop instead of
    // an exception, and the check after the loop reports it.
    for (const auto& file : std::filesystem::directory_iterator(argv[2], error)) {
        if (file.path().extension() != ".lua") continue;
        auto bytes = engine::FileSystem::readAllBytes(file.path());
        // One unreadable script ends the run before any pack is written.
        if (!bytes) return 1;
        // The key keeps the extension, as in "main.lua"; subfolders are not searched, so no two
        // files share a key.
        entries[file.path().filename().string()] = std::move(*bytes);
    }
    if (error || entries.empty()) {
        std::fprintf(stderr, "samplescriptpack: no scripts in %s\n", argv[2]);
        return 1;
    }
    std::string folder = std::string(argv[1]) + "/MMOResources/Android";
    engine::FileSystem::makeDirectories(folder);
    return engine::FileSystem::writeAllBytes(folder + "/plugin",
                                             utility::compressCustomPack(entries))
               ? 0
               : 1;
}
