#pragma once

#include <cstdint>

// The gateway protocol's constants shared with the gateway: the scrambling keys and where the
// key block hides the packet key. The defaults are the gateway's; the launch configuration may
// replace them at start-up, before the connection exists. The values are secrets of the
// protocol: never log them.
struct ProtocolSettings {
    static constexpr int KEY_BLOCK_SIZE = 128;

    std::uint32_t chainSeed = 0x3E9A47C5;
    std::uint32_t indexMask = 0x6B2F18D3;
    std::uint8_t tailByte = 0xA7;
    std::uint8_t gateByte = 0x5C;
    std::uint8_t checkSeedHigh = 0x9D;
    std::uint8_t checkSeedLow = 0x31;
    // Positions of the two indices of the packet key's bytes in the key block, and the amount
    // the gateway takes off both.
    int keyLowIndexPos = 17;
    int keyHighIndexPos = 101;
    std::uint8_t keyIndexStep = 3;

    // The entry in force; the connection and its scramblers copy it when they are created.
    static ProtocolSettings current();
    static void set(const ProtocolSettings& settings);
    // The defaults with the launch values "protocol_..." that are present and valid over them;
    // a bad value is logged by its name and leaves its default.
    static ProtocolSettings fromLaunchConfig();
    // set(fromLaunchConfig()), at start-up.
    static void readLaunchConfig();
    // Back to the gateway's defaults (test reset hook).
    static void reset();
};
