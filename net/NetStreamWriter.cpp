/*
 * Starts outgoing packets with their identifier and sends them as raw or script packets, the two
 * differing only in the type passed on.
 */
#include "net/NetStreamWriter.h"

#include "net/Clt2GateProtocol.h"
#include "net/GameConnection.h"
#include "net/NetStreamWriterPool.h"

namespace {

void send(std::unique_ptr<NetStreamWriter> writer, Clt2GateProtocol type) {
    if (!writer) return;
    GameConnection::Instance().SendMessage(*writer, type);
    // Comes after the send, which still uses the writer. A null writer never gets here.
    NetStreamWriterPool::Put(std::move(writer));
}

}  // namespace

void NetStreamWriter::SetProtoId(std::uint16_t protoId) {
    // A pooled writer may still hold its last packet.
    Reset();
    WriteUShort(protoId);
}

void NetStreamWriter::SendToRaw(std::unique_ptr<NetStreamWriter> writer) {
    send(std::move(writer), Clt2GateProtocol::eRawPacket);
}

void NetStreamWriter::SendToLua(std::unique_ptr<NetStreamWriter> writer) {
    send(std::move(writer), Clt2GateProtocol::eLuaPacket);
}
