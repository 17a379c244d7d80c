#pragma once

#include <cstdint>

// Frame types to the gateway.
enum class Clt2GateProtocol : std::uint8_t {
    ePing = 0,
    eRawPacket = 1,
    eLuaPacket = 2,
};
