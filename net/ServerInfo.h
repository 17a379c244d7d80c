#pragma once

#include <cstdint>
#include <string>

// One game server of the server-list reply.
struct ServerInfo {
    std::int32_t serverId = 0;
    // 0, or the server this one was merged into.
    std::int32_t combined_serverId = 0;
    std::string serverName;
    std::int32_t zoneId = 0;
    std::string openTime;
    // Resolved when the player starts; empty: addr is used.
    std::string domain;
    // 0: no limit.
    std::int32_t maxOnline = 0;
    std::string sign;
    std::string addr;
    std::int32_t port = 0;
    // 0: closed.
    std::int32_t status = 0;
    std::int32_t defaultId = 0;
    // Opening moment in Unix seconds.
    std::int32_t time = 0;
    // Shown when the player tries to enter a closed server.
    std::string text;
    std::int32_t online = 0;
    // 1: recommended, marked new.
    std::int32_t flag = 0;
    std::string charname;
    std::int32_t charlevel = 0;
};
