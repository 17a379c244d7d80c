#include "peers/RoadServer.h"

#include <utility>

#include "entities/records/AnKind.h"
#include "net/Logic2CltProtocol.h"
#include "net/Logic2CltRpcMsg.h"

namespace peers {

namespace {

using P = Logic2CltProtocol;

std::uint16_t raw(P id) {
    return static_cast<std::uint16_t>(id);
}

// Wire speed of the monsters and the NPC.
constexpr std::uint16_t kStrollSpeed = 100;
// A monster of the hero's own camp would be no target.
constexpr std::uint8_t kHeroCamp = 1;
constexpr std::uint8_t kMonsterCamp = 2;

// Positions travel as world units times 100.
std::int32_t wire(float units) {
    return static_cast<std::int32_t>(units * 100);
}

// The hero's career skill and basic attack, as the sample's skill tables have them.
std::vector<RoadBattle::Skill> heroSkills() {
    return {{400012001, 1, 1.5f, 250, 1}, {400011001, 1, 1.0f, 250, 3}};
}

}  // namespace

RoadServer::RoadServer() : RoadServer({{9001, 5001, 18, 12, 500}, {9002, 5001, 20, 14, 500}}) {}

RoadServer::RoadServer(std::vector<Monster> scene)
    : monsters(std::move(scene)),
      battle_(kHeroId, kScene, heroSkills()),
      gateway_([this](GamePeer& peer, const GamePeer::Packet& packet) { onPacket(peer, packet); }) {
}

void RoadServer::onPacket(GamePeer& peer, const GamePeer::Packet& packet) {
    if (packet.type == Clt2GateProtocol::eRawPacket) {
        battle_.onRaw(peer, packet);
        return;
    }
    if (packet.type != Clt2GateProtocol::eLuaPacket) return;
    if (packet.id == kLoginCall) {
        ++logins_;
        enterWorld(peer);
        return;
    }
    if (packet.id == kSceneReadyCall) populate(peer);
}

void RoadServer::enterWorld(GamePeer& peer) {
    battle_.enter(heroX, heroY);
    peer.sendRaw(raw(P::eSyncSelfGlobalId), PacketBody().i64(kHeroId));
    // The hero's own record: a player of job 1 and its walking speed; it is never pending.
    describe(peer, kHeroId, AnKind::PLAYER, 1, kHeroSpeed, kHeroCamp);
    peer.sendScript(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene),
                    PacketBody().i32(kScene).i32(0).i32(wire(heroX)).i32(wire(heroY)));
    peer.sendRaw(raw(P::eReadyForRun), PacketBody());
}

// Monsters the hero killed stay dead across logins.
void RoadServer::populate(GamePeer& peer) {
    for (const Monster& monster : monsters) {
        battle_.addMonster(
            {monster.id, monster.x, monster.y, monster.volume, monster.hp, monster.hp});
        if (!battle_.alive(monster.id)) continue;
        describe(peer, monster.id, AnKind::MONSTER, monster.configId, kStrollSpeed, kMonsterCamp);
        peer.sendRaw(raw(P::eFighterExtDesc),
                     PacketBody().i64(monster.id).i32(battle_.hp(monster.id)).i32(monster.hp));
        place(peer, monster.id, monster.x, monster.y);
    }
    for (const Npc& npc : npcs) {
        describe(peer, npc.id, AnKind::NPC, npc.configId, kStrollSpeed, 0);
        place(peer, npc.id, npc.x, npc.y);
    }
    grantSkills(peer);
}

void RoadServer::describe(GamePeer& peer, std::int64_t id, std::uint32_t kind,
                          std::uint32_t configId, std::uint16_t speed, std::uint8_t camp) const {
    peer.sendRaw(
        raw(P::eActorDesc),
        PacketBody().i64(id).u8(kind).u8(0).u16(10).u16(speed).i32(configId).u8(1).u8(0).u8(0).u8(
            camp));
}

// The actor stands at its point and is complete.
void RoadServer::place(GamePeer& peer, std::int64_t id, float x, float y) const {
    peer.sendRaw(raw(P::eCreateStaticActor), PacketBody().i64(id).i32(wire(x)).i32(wire(y)));
    peer.sendRaw(raw(P::eSyncDataEnd), PacketBody().i64(id));
}

void RoadServer::grantSkills(GamePeer& peer) const {
    const auto& skills = battle_.skills();
    PacketBody body;
    body.u8(static_cast<std::uint32_t>(skills.size()));
    for (const RoadBattle::Skill& skill : skills) body.i32(skill.id).i32(skill.level);
    peer.sendScript(kLearnSkillsCall, body);
}

}  // namespace peers
