/*
 * The states a connection passes through: closed, being opened, open.
 */
#pragma once

#include <cstdint>

enum class ConnectionStatus : std::int32_t {
    eDisconnected = 0,
    eConnecting = 1,
    eConnected = 2,
};
