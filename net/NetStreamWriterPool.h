#pragma once

#include <cstdint>
#include <memory>

#include "net/NetStreamWriter.h"
#include "resources/TObjectPool.h"

// The writers with which native code sends game packets. Main thread only.
class NetStreamWriterPool {
  public:
    // A writer holding protoId (a raw or a script client identifier) and nothing else.
    static std::unique_ptr<NetStreamWriter> Get(std::uint16_t protoId);
    // Back without sending.
    static void Put(std::unique_ptr<NetStreamWriter> writer);
    static TObjectPool<NetStreamWriter>& pool();
};
