#pragma once

#include <memory>
#include <mutex>

#include "net/ByteBuffer.h"
#include "net/NetEvent.h"
#include "resources/TObjectPool.h"
#include "resources/TSObjectPool.h"

class GameConnection;

// The one owner of the network layer's process-wide objects. The socket thread posts into the
// pools and queues held here, so the owner stops and joins that thread before any of them goes,
// whatever order static teardown runs in.
class NetworkSingletons {
  public:
    static NetworkSingletons& get();

    NetworkSingletons();
    ~NetworkSingletons();
    NetworkSingletons(const NetworkSingletons&) = delete;
    NetworkSingletons& operator=(const NetworkSingletons&) = delete;

    // The connection, made on first use.
    GameConnection& connection();
    // Stops and joins the socket thread and drops the connection (exit, tests).
    void dropConnection();

    TSObjectPool<NetEvent> eventPool{true};
    TSObjectPool<ByteBuffer> bufferPool{true};
    // The network event double queue: the socket thread appends to recvEvents under lockObject.
    std::mutex lockObject;
    TObjectPool<NetEvent> recvEvents{false};
    TObjectPool<NetEvent> processingEvents{false};

  private:
    // Last member: destroyed first, before everything its thread touches.
    std::unique_ptr<GameConnection> m_connection;
};
