#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Bytes.h"

namespace engine {

// Sends single UDP datagrams (log records); no answer is awaited.
class UdpSender {
  public:
    // False (logged) when the host does not resolve or the datagram cannot be sent.
    static bool send(const std::string& host, std::uint16_t port, ByteView datagram);
};

}  // namespace engine
