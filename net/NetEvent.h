#pragma once

#include <cstdint>
#include <vector>

#include "net/Gate2CltProtocol.h"
#include "net/NetworkEvent.h"

// One network event handed from the socket thread to the main thread.
struct NetEvent {
    std::uint32_t connId = 0;
    NetworkEvent ev = NetworkEvent::RecvData;
    // The unscrambled payload of RecvData; empty otherwise.
    std::vector<std::uint8_t> buffer;
    Gate2CltProtocol type = Gate2CltProtocol::eRawPacket;
};
