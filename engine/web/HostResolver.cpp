/*
 * Turns a host name into distinct textual addresses through getaddrinfo and tells IPv6 text from
 * IPv4 by its punctuation, keeping no state between calls.
 */
#include "engine/web/HostResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>

namespace engine {

std::vector<std::string> HostResolver::resolve(std::string_view host) {
    std::vector<std::string> addresses;
    if (host.empty()) return addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type is asked for because getaddrinfo otherwise lists the same address once per
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The copy gives the C call the terminating zero that a string_view may lack.
    if (::getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0) return addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
        std::array<char, INET6_ADDRSTRLEN> text{};
        const void* raw = a->ai_family == AF_INET6
                              ? static_cast<const void*>(
                                    &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr)
                              : static_cast<const void*>(
                                    &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
        if (!::inet_ntop(a->ai_family, raw, text.data(), text.size())) continue;
        std::string address(text.data());
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(std::move(address));
    }
    ::freeaddrinfo(found);
    return addresses;
}

bool HostResolver::isIPv6(std::string_view address) {
    return address.find(':') != std::string_view::npos;
}

}  // namespace engine
