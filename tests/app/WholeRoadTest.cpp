#include <string>

#include "app/WholeRoadFixture.h"
#include "entities/records/AnData.h"
#include "world/LogicCenter.h"

namespace {

using roadtest::Packet;
using WholeRoadTest = roadtest::WholeRoadTest;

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
