#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Bytes.h"

// One log record as one UDP datagram: the text and the stack trace, each prefixed with its byte
// count as a 7-bit variable-length number (low group first), then the log type as a signed
// 32-bit little-endian integer.
struct LogPacket {
    std::string logString;
    std::string stackTrace;
    std::int32_t type = 0;

    engine::Bytes ToByteArray() const;
    // Nullopt for a short, overlong or trailing-byte datagram.
    static std::optional<LogPacket> FromByteArray(engine::ByteView bytes);
};
