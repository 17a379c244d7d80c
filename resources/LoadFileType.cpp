/*
 * Maps a file kind to the loader class it counts against and to its log name, both by plain
 * lookup.
 */
#include "resources/LoadFileType.h"

int loaderClassOf(LoadFileType type) {
    switch (type) {
        case LoadFileType::IMG:
        case LoadFileType::ATLAS:
        case LoadFileType::FONT:
            return 1;
        case LoadFileType::BUNDLE:
        case LoadFileType::FBX:
            return 2;
        case LoadFileType::MAP:
            return 3;
        case LoadFileType::BACK_B:
            return 4;
        // Text, script, JSON, audio and binary files end here too.
        default:
            return 0;
    }
}

const char* loadFileTypeName(LoadFileType type) {
    static constexpr const char* names[] = {"IMG", "BUNDLE", "TXT",   "LUA",  "JSON",   "ATLAS",
                                            "MAP", "FBX",    "AUDIO", "FONT", "BACK_B", "BINARY"};
    // The range is tested before indexing because a script can pass a number outside the enum; the
    // table must keep the enum's order.
    auto index = static_cast<std::int32_t>(type);
    return index >= 0 && index < 12 ? names[index] : "UNKNOWN";
}
