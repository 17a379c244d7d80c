/*
 * Reads the identifier and keeps a pointer to the caller's buffer.
 */
#include "net/LuaNetMessage.h"

void LuaNetMessage::SetContent(ByteBuffer& buffer) {
    buffer.SetReadPosition(0);
    msgId = static_cast<Logic2CltRpcMsg>(buffer.ReadUShort());
    body = &buffer;
    bodyPos = buffer.ReadPosition();
}
