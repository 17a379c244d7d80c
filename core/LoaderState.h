/*
 * Numbers the loader's stages; GameLoader also casts raw integers to this type, so renumbering
 * changes which stage such a caller selects.
 */
#pragma once

#include <cstdint>

// The states of the main-scene loader.
enum LoaderState : std::int32_t {
    eInit = 0,
    eInitConf = 1,
    eInitLua = 2,
    eStartup = 3,
    eLoadRole = 4,
    eLoadingRole = 5,
    eCreateRole = 6,
    eParseRole = 7,
    eBuildWorld = 8,
    eInitWorld = 9,
    eInitPlayerData = 10,
    eEnterScene = 11,
    eFinished = 12,
    eInitScript = 13,
};
