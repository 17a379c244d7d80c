#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peers/GamePeer.h"

namespace peers {

// The game server behind the loopback gateway for the whole road: it answers the scripts'
// login with the hero's identity, the scene and the ready signal, and describes the scene's
// monsters once the client stands in it. Every packet of the client stays on record with the
// gateway.
class RoadServer {
  public:
    struct Monster {
        std::int64_t id;
        std::uint32_t configId;
        // World units.
        float x;
        float y;
        std::int32_t hp;
    };

    static constexpr std::uint16_t kLoginCall = 1;
    static constexpr std::uint16_t kSceneReadyCall = 2;
    static constexpr std::int64_t kHeroId = 7001;
    static constexpr std::int32_t kScene = 1001;

    RoadServer();

    GamePeer& gateway() { return gateway_; }
    const GamePeer& gateway() const { return gateway_; }
    int port() const { return gateway_.port(); }
    // The logins seen, one per connection that logged in.
    int logins() const { return logins_; }

    float heroX = 15;
    float heroY = 12;
    std::vector<Monster> monsters{{9001, 5001, 18, 12, 500}, {9002, 5001, 20, 14, 500}};

  private:
    void onPacket(GamePeer& peer, const GamePeer::Packet& packet);
    void enterWorld(GamePeer& peer) const;
    void describe(GamePeer& peer, const Monster& monster) const;

    std::atomic<int> logins_{0};
    GamePeer gateway_;
};

}  // namespace peers
