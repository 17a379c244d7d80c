#pragma once

#include <cstdint>

// First 16 bits of a script packet that native code handles.
enum class Logic2CltRpcMsg : std::uint16_t {
    RetUserLogin = 1,
    RetCreateChar = 2,
    RetQueryCharList = 3,
    RetDeleteChar = 4,
    RetQueryName = 5,
    ReadyForRun = 6,
    SyncLoadLuaModuleData = 7,
    StateReplace = 8,
    SwitchScene = 9,
    SyncDupMonsterPos = 10,
};
