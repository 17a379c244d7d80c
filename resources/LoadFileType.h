#pragma once

#include <cstdint>

// Kinds of file the asset loader fetches; scripts pass them as their numbers.
enum class LoadFileType : std::int32_t {
    IMG = 0,
    BUNDLE = 1,
    TXT = 2,
    LUA = 3,
    JSON = 4,
    ATLAS = 5,
    MAP = 6,
    FBX = 7,
    AUDIO = 8,
    FONT = 9,
    BACK_B = 10,
    BINARY = 11,
};

// The loader class whose slots a kind shares (0 to 4); a number outside the list is class 0.
int loaderClassOf(LoadFileType type);
// The kind's name as the log lines write it ("IMG", "BUNDLE" ...).
const char* loadFileTypeName(LoadFileType type);
