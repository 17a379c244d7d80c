#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "net/ServerInfo.h"
#include "net/ZoneInfo.h"

// A server-list reply of the account service, checked whole before anything uses it: an object
// with the lists "zone", "server" and "lastLogin" of the right kinds, numbers where numbers
// belong, and no identifier twice.
struct ServerListReply {
    std::vector<ZoneInfo> zones;
    std::vector<ServerInfo> servers;
    std::vector<std::int32_t> lastLogin;
    std::int32_t defaultServer = 0;

    // With areas, zone names lose their area prefix and give the zone's area. None, with the
    // reason in `error`, for a reply that fails the check.
    static std::optional<ServerListReply> parse(std::string_view text, bool areas,
                                                std::string* error);
};
