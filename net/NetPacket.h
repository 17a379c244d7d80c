/*
 * Pairs a packet's bytes with its protocol type, moving the bytes in.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "net/Gate2CltProtocol.h"

struct NetPacket {
    NetPacket(std::vector<std::uint8_t> buffer, Gate2CltProtocol type)
        : buffer(std::move(buffer)), type(type) {}

    std::vector<std::uint8_t> buffer;
    Gate2CltProtocol type;
};
