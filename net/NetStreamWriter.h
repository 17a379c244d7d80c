#pragma once

#include <cstdint>
#include <memory>

#include "net/ByteBuffer.h"

// A pooled packet under construction: the identifier first, then the body. Sending scrambles
// the storage and returns the writer to its pool, so the writer is given up by the send.
class NetStreamWriter : public ByteBuffer {
  public:
    // Empties the writer and writes the identifier.
    void SetProtoId(std::uint16_t protoId);
    static void SendToRaw(std::unique_ptr<NetStreamWriter> writer);
    static void SendToLua(std::unique_ptr<NetStreamWriter> writer);
};
