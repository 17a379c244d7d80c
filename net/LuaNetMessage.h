#pragma once

#include <cstdint>

#include "net/ByteBuffer.h"
#include "net/Logic2CltRpcMsg.h"

// The cursor over one received script packet: its identifier and its body.
class LuaNetMessage {
  public:
    // Reads the identifier from the start; the body starts after it.
    void SetContent(ByteBuffer& buffer);
    // Back to the body's start.
    void Reset() { body->SetReadPosition(bodyPos); }
    Logic2CltRpcMsg MsgId() const { return msgId; }
    ByteBuffer& Body() const { return *body; }

  private:
    int bodyPos = 0;
    ByteBuffer* body = nullptr;
    Logic2CltRpcMsg msgId{};
};
