#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

// A UDP socket bound to 127.0.0.1 on an ephemeral port.
class UdpReceiver {
  public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    std::uint16_t port() const { return port_; }
    // The next datagram, or nullopt when none came within the time.
    std::optional<std::string> receive(int timeoutMs = 5000);

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace testsupport
