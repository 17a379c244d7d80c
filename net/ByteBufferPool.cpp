/*
 * Buffers are reset on the way out rather than on return, so old contents linger in the pool but
 * never reach a taker.
 */
#include "net/ByteBufferPool.h"

#include "net/NetworkSingletons.h"

std::unique_ptr<ByteBuffer> ByteBufferPool::Get(std::span<const std::uint8_t> data) {
    std::unique_ptr<ByteBuffer> buffer = pool().Get();
    buffer->Reset(data);
    return buffer;
}

void ByteBufferPool::Put(std::unique_ptr<ByteBuffer> buffer) {
    pool().Put(std::move(buffer));
}

TSObjectPool<ByteBuffer>& ByteBufferPool::pool() {
    return NetworkSingletons::get().bufferPool;
}
