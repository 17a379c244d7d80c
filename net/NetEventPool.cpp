/*
 * Forwards to the event pool held by NetworkSingletons, so all callers share one set of records.
 */
#include "net/NetEventPool.h"

#include "net/NetworkSingletons.h"

std::unique_ptr<NetEvent> NetEventPool::Get() {
    return pool().Get();
}

void NetEventPool::Put(std::unique_ptr<NetEvent> ev) {
    pool().Put(std::move(ev));
}

TSObjectPool<NetEvent>& NetEventPool::pool() {
    return NetworkSingletons::get().eventPool;
}
