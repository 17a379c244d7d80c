#include <cstdio>
#include <string>

#include "engine/assets/BundlePacker.h"
#include "engine/core/Log.h"

// packer SOURCE OUTPUT [PLATFORM]: bundles from SOURCE's bundle folders, plain files copied,
// the manifest bundle named PLATFORM (default "Android").
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s SOURCE OUTPUT [PLATFORM]\n", argv[0]);
        return 2;
    }
    std::string platform = argc == 4 ? argv[3] : "Android";
    std::string error;
    if (!engine::BundlePacker::packFolder(argv[1], argv[2], platform, &error)) {
        std::fprintf(stderr, "packer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
