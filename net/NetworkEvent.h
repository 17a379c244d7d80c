#pragma once

#include <cstdint>

// What a network event reports; stamped on every NetEvent.
enum class NetworkEvent : std::int32_t {
    RecvData = 0,
    Connected = 101,
    ConnectFailure = 102,
    Disconnect = 103,
    InitKey = 104,
    DisconnectCall = 105,
};
