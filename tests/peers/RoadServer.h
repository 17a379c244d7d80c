#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peers/GamePeer.h"
#include "peers/RoadBattle.h"

namespace peers {

// The game server behind the loopback gateway for the whole road: it answers the scripts'
// login with the hero's identity, the scene and the ready signal, and once the client stands in
// the scene describes its living monsters and its NPC and grants the hero's skills; the fight
// itself is its battle's. Every packet of the client stays on record with the gateway.
class RoadServer {
  public:
    struct Monster {
        std::int64_t id;
        std::uint32_t configId;
        // World units.
        float x;
        float y;
        std::int32_t hp;
        // World units: the monster table's width.
        float volume = 0.5f;
    };
    struct Npc {
        std::int64_t id;
        std::uint32_t configId;
        float x;
        float y;
    };

    static constexpr std::uint16_t kLoginCall = 1;
    static constexpr std::uint16_t kSceneReadyCall = 2;
    static constexpr std::int64_t kHeroId = 7001;
    static constexpr std::int32_t kScene = 1001;
    // The scripts' call that learns the hero's skills.
    static constexpr std::uint16_t kLearnSkillsCall = 101;
    // Wire speed of the hero: 5 world units a second.
    static constexpr std::uint16_t kHeroSpeed = 500;

    RoadServer();
    // Another scene's monsters, known before the first client comes.
    explicit RoadServer(std::vector<Monster> scene);

    GamePeer& gateway() { return gateway_; }
    const GamePeer& gateway() const { return gateway_; }
    int port() const { return gateway_.port(); }
    // The logins seen, one per connection that logged in.
    int logins() const { return logins_; }
    RoadBattle& battle() { return battle_; }
    const RoadBattle& battle() const { return battle_; }

    float heroX = 15;
    float heroY = 12;
    std::vector<Monster> monsters;
    std::vector<Npc> npcs{{9101, 6001, 12, 10}};

  private:
    void onPacket(GamePeer& peer, const GamePeer::Packet& packet);
    void enterWorld(GamePeer& peer);
    void populate(GamePeer& peer);
    void describe(GamePeer& peer, std::int64_t id, std::uint32_t kind, std::uint32_t configId,
                  std::uint16_t speed, std::uint8_t camp) const;
    void place(GamePeer& peer, std::int64_t id, float x, float y) const;
    void grantSkills(GamePeer& peer) const;

    std::atomic<int> logins_{0};
    RoadBattle battle_;
    GamePeer gateway_;
};

}  // namespace peers
