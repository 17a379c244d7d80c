// samplepack OUT_FILE FOLDER EXTENSION keep|strip: packs the folder's files of that extension
// into one compressed pack (the script pack "plugin", the configuration pack "config.bin"),
// each entry named after its file, with or without the extension.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/utility.h"
#include "engine/storage/FileSystem.h"

int main(int argc, char** argv) {
    if (argc != 5 || (std::string(argv[4]) != "keep" && std::string(argv[4]) != "strip")) {
        std::fprintf(stderr, "usage: samplepack OUT_FILE FOLDER EXTENSION keep|strip\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string extension = argv[3];
    const bool keepExtension = std::string(argv[4]) == "keep";
    utility::CustomPack entries;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(argv[2], error)) {
        if (file.path().extension() != extension) continue;
        auto bytes = engine::FileSystem::readAllBytes(file.path());
        if (!bytes) return 1;
        const auto name = keepExtension ? file.path().filename() : file.path().stem();
        entries[name.string()] = std::move(*bytes);
    }
    if (error || entries.empty()) {
        std::fprintf(stderr, "samplepack: no %s files in %s\n", extension.c_str(), argv[2]);
        return 1;
    }
    engine::FileSystem::makeDirectories(out.parent_path().string());
    return engine::FileSystem::writeAllBytes(out.string(), utility::compressCustomPack(entries)) ? 0
                                                                                                  : 1;
}
