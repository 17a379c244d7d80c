#include "peers/RoadServer.h"

#include "net/Logic2CltProtocol.h"
#include "net/Logic2CltRpcMsg.h"

namespace peers {

namespace {

using P = Logic2CltProtocol;

std::uint16_t raw(P id) {
    return static_cast<std::uint16_t>(id);
}

// Positions travel as world units times 100.
std::int32_t wire(float units) {
    return static_cast<std::int32_t>(units * 100);
}

}  // namespace

RoadServer::RoadServer()
    : gateway_([this](GamePeer& peer, const GamePeer::Packet& packet) { onPacket(peer, packet); }) {
}

void RoadServer::onPacket(GamePeer& peer, const GamePeer::Packet& packet) {
    if (packet.type != Clt2GateProtocol::eLuaPacket) return;
    if (packet.id == kLoginCall) {
        ++logins_;
        enterWorld(peer);
        return;
    }
    if (packet.id != kSceneReadyCall) return;
    for (const Monster& monster : monsters) describe(peer, monster);
}

void RoadServer::enterWorld(GamePeer& peer) const {
    peer.sendRaw(raw(P::eSyncSelfGlobalId), PacketBody().i64(kHeroId));
    peer.sendScript(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene),
                    PacketBody().i32(kScene).i32(0).i32(wire(heroX)).i32(wire(heroY)));
    peer.sendRaw(raw(P::eReadyForRun), PacketBody());
}

void RoadServer::describe(GamePeer& peer, const Monster& monster) const {
    constexpr std::uint32_t kMonsterKind = 2;
    peer.sendRaw(raw(P::eActorDesc), PacketBody()
                                         .i64(monster.id)
                                         .u8(kMonsterKind)
                                         .u8(0)
                                         .u16(10)
                                         .u16(100)
                                         .i32(monster.configId)
                                         .u8(1)
                                         .u8(0)
                                         .u8(0)
                                         .u8(2));
    peer.sendRaw(raw(P::eFighterExtDesc),
                 PacketBody().i64(monster.id).i32(monster.hp).i32(monster.hp));
    peer.sendRaw(raw(P::eCreateStaticActor),
                 PacketBody().i64(monster.id).i32(wire(monster.x)).i32(wire(monster.y)));
    peer.sendRaw(raw(P::eSyncDataEnd), PacketBody().i64(monster.id));
}

}  // namespace peers
