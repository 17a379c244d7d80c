#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "engine/core/Bytes.h"

namespace engine {

// Sends single UDP datagrams (log records) to one target; no answer is awaited. The target's
// host is resolved once, when it is set, so that a send never waits for a name lookup.
class UdpSender {
  public:
    UdpSender() = default;
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    // False (logged) when the host does not resolve or no socket can be opened; the sender then
    // has no target until the next call.
    bool setTarget(std::string host, std::uint16_t port);
    // Drops the target and its socket.
    void clear();
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }
    bool hasTarget() const { return socket_ >= 0; }

    // False without a target; false (logged) when the datagram cannot be sent.
    bool send(ByteView datagram) const;

  private:
    std::string host_;
    std::uint16_t port_ = 0;
    int socket_ = -1;
    sockaddr_storage address_{};
    socklen_t addressLength_ = 0;
};

}  // namespace engine
