#pragma once

#include <cstdint>

// Frame types from the gateway.
enum class Gate2CltProtocol : std::uint8_t {
    ePong = 0,
    eKeyInit = 1,
    eServerCode = 2,
    eLuaPacket = 3,
    eRawPacket = 4,
};
