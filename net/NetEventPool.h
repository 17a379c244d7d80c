#pragma once

#include <memory>

#include "net/NetEvent.h"
#include "resources/TSObjectPool.h"

// Event records shared by the socket thread and the main thread. A record comes back with
// stale fields; the poster overwrites all of them.
class NetEventPool {
  public:
    static std::unique_ptr<NetEvent> Get();
    static void Put(std::unique_ptr<NetEvent> ev);
    static TSObjectPool<NetEvent>& pool();
};
