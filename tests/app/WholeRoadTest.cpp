#include <algorithm>
#include <string>

#include "app/RoadReport.h"
#include "app/WholeRoadFixture.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "data/TextMgr.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "net/Logic2CltRpcMsg.h"
#include "net/NetworkManager.h"
#include "peers/RoadServer.h"
#include "support/LogCapture.h"
#include "ui/TipDialog.h"
#include "world/LogicCenter.h"

namespace {

using roadtest::Packet;
using WholeRoadTest = roadtest::WholeRoadFixture;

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

// The sample package answers what the login scene asks for: the plate for the account
// service's regulatory text, and the English texts of the sample edition.
TEST_F(WholeRoadTest, TheLoginSceneShowsThePlateAndTheEditionsTexts) {
    server->setReply("/api/apicopyright/_info", "Sample edition, approval 0001");
    boot();
    // The account form played, up to the server list, which fetches the text.
    LoginPlayer player("p03");
    ASSERT_TRUE(runUntil([&] {
        if (engine::GameObject::find("UIRoot/Panel/serverListpanel")) return true;
        player.step();
        return false;
    }));
    engine::Text* plate = nullptr;
    ASSERT_TRUE(runUntil([&] {
        engine::GameObject* shown = engine::GameObject::find("VEXABanhaoPanel(Clone)");
        engine::Transform* text = shown ? shown->transform()->find("BanhaoText") : nullptr;
        plate = text ? text->gameObject()->getComponent<engine::Text>() : nullptr;
        return plate != nullptr;
    }));
    EXPECT_EQ(plate->text(), "Sample edition, approval 0001");
    EXPECT_EQ(TextMgr::g_curLan, "en");
    EXPECT_EQ(TextMgr::getUITranslation("获取服务器列表"), "Fetching the server list");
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

// The server sends the hero into a scene whose map the package lacks: the player is told so
// and taken back to the login, from which the game goes on.
TEST_F(WholeRoadTest, AMapThatFailsToLoadEndsInAMessageBoxThatReturnsToTheLogin) {
    boot();
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runUntil([] { return running() && monstersThere(); }, 40));
    constexpr std::int32_t kNoMap = 1999;
    road.gateway().sendScript(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene),
                              peers::PacketBody().i32(kNoMap).i32(0).i32(1500).i32(1200));
    ASSERT_TRUE(runUntil([] { return TipDialog::IsOpen(); }, 20));
    EXPECT_TRUE(logged("地图文件加载失败:"));
    EXPECT_TRUE(logged("s1999/s1999.mpt"));
    EXPECT_EQ(GlobalVar::mapEnter, 0);

    engine::GameObject* button = engine::GameObject::find("BtnConfirm");
    ASSERT_NE(button, nullptr);
    TipDialog::OnButtonClick({std::any(button)});
    ASSERT_TRUE(runUntil([] { return engine::SceneManager::activeSceneName() == "GameLogin"; }));
    EXPECT_FALSE(NetworkManager::DisableDispatch());
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runUntil([&] { return road.logins() == 2 && running(); }, 40));
    EXPECT_EQ(GlobalVar::sceneId, peers::RoadServer::kScene);
    EXPECT_EQ(road.gateway().connections(), 2);
}

}  // namespace
