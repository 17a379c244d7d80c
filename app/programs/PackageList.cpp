// packagelist RESOURCE_DIR: writes the package's file list "update_config.txt" into the
// resource folder, one "name,md5,size" line for every file below it, so that the update road
// knows what the installed package holds. Runs after every other writer of the package.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/codec/Md5.h"
#include "engine/storage/FileSystem.h"

namespace {

constexpr const char* kListName = "update_config.txt";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: packagelist RESOURCE_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string name = std::filesystem::relative(it->path(), root).generic_string();
        if (name != kListName) names.push_back(std::move(name));
    }
    if (ec) {
        std::fprintf(stderr, "packagelist: cannot scan %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) {
        auto bytes = engine::FileSystem::readAllBytes(root / name);
        if (!bytes) {
            std::fprintf(stderr, "packagelist: cannot read %s\n", name.c_str());
            return 1;
        }
        list += name + "," + engine::Md5::hex(*bytes) + "," + std::to_string(bytes->size()) + "\n";
    }
    return engine::FileSystem::writeAllText(root / kListName, list) ? 0 : 1;
}
