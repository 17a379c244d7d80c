/*
 * Lends out packet writers from one shared pool, created on first use.
 */
#include "net/NetStreamWriterPool.h"

std::unique_ptr<NetStreamWriter> NetStreamWriterPool::Get(std::uint16_t protoId) {
    std::unique_ptr<NetStreamWriter> writer = pool().Get();
    // Clears old content, so the caller can write the body straight away.
    writer->SetProtoId(protoId);
    return writer;
}

void NetStreamWriterPool::Put(std::unique_ptr<NetStreamWriter> writer) {
    pool().Put(std::move(writer));
}

TObjectPool<NetStreamWriter>& NetStreamWriterPool::pool() {
    static TObjectPool<NetStreamWriter> instance(true);
    return instance;
}
