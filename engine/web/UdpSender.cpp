/*
 * Resolves a target once, keeps its address and an open socket, and sends each datagram straight
 * to that address. The descriptor decides whether there is a target: -1 means none, and setting,
 * clearing and sending all go by it.
 */
#include "engine/web/UdpSender.h"

#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

UdpSender::~UdpSender() {
    clear();
}

void UdpSender::clear() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    host_.clear();
    port_ = 0;
}

bool UdpSender::setTarget(std::string host, std::uint16_t port) {
    // `host` is a copy, so passing the sender's own host() works although clear() empties it here.
    // After a failed call the new host and port remain readable.
    clear();
    host_ = std::move(host);
    port_ = port;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host_.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0 || !found) {
        Log::error("udp: cannot resolve " + host_ + ": " + ::gai_strerror(status));
        return false;
    }
    // Takes the first address that yields a socket; nothing is connected, so reachability is not
    // tested.
    for (addrinfo* a = found; a && socket_ < 0; a = a->ai_next) {
        socket_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (socket_ < 0) continue;
        std::memcpy(&address_, a->ai_addr, a->ai_addrlen);
        addressLength_ = a->ai_addrlen;
    }
    ::freeaddrinfo(found);
    if (socket_ < 0)
        Log::error("udp: cannot open a socket for " + host_ + ": " + std::strerror(errno));
    return socket_ >= 0;
}

bool UdpSender::send(ByteView datagram) const {
    if (socket_ < 0) return false;
    auto sent = ::sendto(socket_, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&address_), addressLength_);
    if (sent == static_cast<ssize_t>(datagram.size())) return true;
    Log::error("udp: cannot send to " + host_ + ": " + std::strerror(errno));
    return false;
}

}  // namespace engine
