#pragma once

#include <string>

#include "app/LoginPlayer.h"
#include "app/UpdateRoadFixture.h"
#include "net/GameConnection.h"
#include "net/QOR_ConnectionManager.h"
#include "peers/RoadPeers.h"

namespace roadtest {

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
        QOR_ConnectionManager::reset();
        UpdateRoadTest::TearDown();
    }

    bool logIn() {
        LoginPlayer player("p03");
        return runUntil([&] { return player.step(); }, 40);
    }

    peers::RoadServer road;
};

}  // namespace roadtest
