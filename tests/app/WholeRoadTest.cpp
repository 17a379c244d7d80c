#include <algorithm>
#include <string>

#include "app/RoadReport.h"
#include "app/WholeRoadFixture.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "engine/ui/Text.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "peers/RoadServer.h"
#include "support/LogCapture.h"
#include "world/LogicCenter.h"

namespace {

using Packet = peers::GamePeer::Packet;

// The whole road on loopback peers: the update server and the account service on one HTTP
// peer, the game server behind the loopback gateway, and the sample package's scenes, tables,
// scripts and map; the player's only part is the account form and the start button.
class WholeRoadTest : public roadtest::WholeRoadFixture {
  protected:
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
};

TEST_F(WholeRoadTest, TheClientLogsInEntersTheSceneAndMeetsItsMonsters) {
    ASSERT_TRUE(road.gateway().ok());
    boot();
    ASSERT_TRUE(logIn()) << engine::SceneManager::activeSceneName();
    ASSERT_TRUE(runUntil([] { return running(); }, 40))
        << engine::SceneManager::activeSceneName() << " loader "
        << (GameLoader::Instance() ? int(GameLoader::Instance()->LoadState()) : -1) << " hero "
        << (RolePlayer::hero() != nullptr) << " loading " << GlobalVar::isMapLoading;
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "main");
    EXPECT_EQ(road.gateway().connections(), 1);

    // The scripts logged in with the account and the edition, and told the server once the hero
    // stood in the scene.
    const auto logins = scriptCalls(peers::RoadServer::kLoginCall);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(logins[0].checkOk);
    EXPECT_TRUE(carries(logins[0], "p03&sample"));
    ASSERT_TRUE(runUntil([] { return monstersThere(); }, 20));
    EXPECT_EQ(scriptCalls(peers::RoadServer::kSceneReadyCall).size(), 1u);

    RolePlayer* hero = RolePlayer::hero();
    EXPECT_EQ(hero->data()->roleId, peers::RoadServer::kHeroId);
    EXPECT_EQ(hero->currentPoint(), (engine::Vector2{road.heroX, road.heroY}));
    EXPECT_EQ(GlobalVar::sceneId, peers::RoadServer::kScene);
    const auto record = LogicCenter::Instance().getActorData(9001);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ThingUtil::instance().getThingById(9001)->currentPoint(), (engine::Vector2{18, 12}));
    EXPECT_EQ(record->hp(), 500);
}

TEST_F(WholeRoadTest, ADroppedConnectionIsReconnectedAndTheHeroLogsInAgain) {
    boot();
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runUntil([] { return running() && monstersThere(); }, 40));
    road.gateway().dropClient();
    ASSERT_TRUE(runUntil([&] { return road.gateway().connections() == 2; }, 30));
    ASSERT_TRUE(runUntil([&] { return road.logins() == 2 && running(); }, 30));
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "main");
}

}  // namespace
