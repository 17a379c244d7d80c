#pragma once

#include <cstdint>

// First 16 bits of a script packet that native code sends.
enum class Clt2LogicRpcMsg : std::uint16_t {
    UserLogin = 1,
    QueryCharList = 2,
    CreateChar = 3,
    QueryName = 4,
    DeleteChar = 5,
    LoadChar = 6,
};
