#include "engine/web/UdpSender.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

bool UdpSender::send(const std::string& host, std::uint16_t port, ByteView datagram) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0 || !found) {
        Log::error("udp: cannot resolve " + host + ": " + ::gai_strerror(status));
        return false;
    }
    bool sent = false;
    for (addrinfo* a = found; a && !sent; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        auto n = ::sendto(fd, datagram.data(), datagram.size(), 0, a->ai_addr, a->ai_addrlen);
        sent = n == static_cast<ssize_t>(datagram.size());
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (!sent) Log::error("udp: cannot send to " + host + ": " + std::strerror(errno));
    return sent;
}

}  // namespace engine
