#pragma once

#include <cstdint>

// The scrambling constants shared with the gateway. The defaults are the gateway's; a launch
// setting or a test replaces them with set(). The values are secrets of the protocol: never log
// them.
struct ProtocolSettings {
    std::uint32_t chainSeed = 0x3E9A47C5;
    std::uint32_t indexMask = 0x6B2F18D3;
    std::uint8_t tailByte = 0xA7;
    std::uint8_t gateByte = 0x5C;
    std::uint8_t checkSeedHigh = 0x9D;
    std::uint8_t checkSeedLow = 0x31;

    // The entry in force; scramblers copy it when they are created.
    static ProtocolSettings current();
    static void set(const ProtocolSettings& settings);
    // Back to the gateway's defaults (test reset hook).
    static void reset();
};
