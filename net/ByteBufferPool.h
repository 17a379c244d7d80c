#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "net/ByteBuffer.h"
#include "resources/TSObjectPool.h"

// Process-wide pool of buffers shared by the socket thread and the main thread.
class ByteBufferPool {
  public:
    // A pooled (or new) buffer, emptied, holding data.
    static std::unique_ptr<ByteBuffer> Get(std::span<const std::uint8_t> data = {});
    // Back to the pool as it is; the next Get empties it.
    static void Put(std::unique_ptr<ByteBuffer> buffer);

    static TSObjectPool<ByteBuffer>& pool();
};
