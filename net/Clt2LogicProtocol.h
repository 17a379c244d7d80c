#pragma once

#include <cstdint>

// First 16 bits of a raw packet to the game logic.
enum class Clt2LogicProtocol : std::uint16_t {
    eMoveBegin = 0,
    eMoveEnd = 1,
    eChangePath = 2,
    eBattleCmd = 3,
    eErrorPos = 4,
};
