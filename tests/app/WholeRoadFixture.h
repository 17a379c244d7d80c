#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/LoginPlayer.h"
#include "app/RoadReport.h"
#include "app/UpdateRoadFixture.h"
#include "core/GlobalVar.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "net/GameConnection.h"
#include "net/QOR_ConnectionManager.h"
#include "peers/RoadPeers.h"
#include "peers/RoadServer.h"

namespace roadtest {

using Packet = peers::GamePeer::Packet;

// The update road's peers, the account service's server list naming the loopback gateway and
// the game server behind it; the login is played as a player would.
class WholeRoadFixture : public UpdateRoadTest {
  protected:
    void SetUp() override {
        UpdateRoadTest::SetUp();
        std::string api = server->baseUrl();
        api.pop_back();
        launchConfig("api_ip," + api + "\n");
        server->setReply("/api/server/_list", peers::RoadPeers::serverList(road.port()).dump());
    }
    void TearDown() override {
        // Joined: a socket thread only asked to stop is not started again by the next test.
        GameConnection::Instance().Stop();
        GameConnection::Instance().Wait();
        GameConnection::reset();
        QOR_ConnectionManager::reset();
        UpdateRoadTest::TearDown();
        // The world of the run outlives its scene: the next road starts without a hero.
        ThingUtil::reset();
        RolePlayer::setHero(nullptr);
        GlobalVar::reset();
    }

    bool logIn() {
        LoginPlayer player("p03");
        return runUntil([&] { return player.step(); }, 40);
    }
    static bool running() { return RoadReport::mainSceneRunning(); }
    static bool monstersThere() {
        return ThingUtil::instance().getThingById(9001) && ThingUtil::instance().getThingById(9002);
    }
    std::vector<Packet> scriptCalls(std::uint16_t id) const {
        std::vector<Packet> found;
        for (const Packet& packet : road.gateway().received())
            if (packet.type == Clt2GateProtocol::eLuaPacket && packet.id == id)
                found.push_back(packet);
        return found;
    }
    static bool carries(const Packet& packet, const std::string& text) {
        return std::search(packet.body.begin(), packet.body.end(), text.begin(), text.end()) !=
               packet.body.end();
    }

    peers::RoadServer road;
};

}  // namespace roadtest
