#pragma once

#include <cstdint>
#include <string>

// A socket with its server address and a running serial number for its messages.
class SocketVO {
  public:
    SocketVO() = default;
    SocketVO(const SocketVO&) = delete;
    SocketVO& operator=(const SocketVO&) = delete;
    ~SocketVO();

    // The current serial, then counts it up.
    std::uint32_t serialNumber() { return _serialNumber++; }
    // Closes the socket and starts the serial again at 0.
    void close();

    bool init = false;
    int port = 0;
    std::string server;
    // Descriptor of the TCP socket, -1 when none is open.
    int socket = -1;

  private:
    std::uint32_t _serialNumber = 0;
};
