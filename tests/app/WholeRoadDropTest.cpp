#include <string>

#include "app/LoginPlayer.h"
#include "app/RoadReport.h"
#include "app/WholeRoadFixture.h"
#include "core/GlobalVar.h"
#include "data/QOR_Language.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "entities/core/ThingUtil.h"
#include "net/GameConnection.h"
#include "net/QOR_ConnectionManager.h"
#include "peers/RoadPeers.h"
#include "ui/TipDialog.h"

namespace {

using Admission = peers::GamePeer::Admission;

// The whole road's second drop: the client has reconnected once, and this time the gateway
// refuses the attempts or leaves them unanswered past the reconnection window. The client
// offers the new login, and the player logs in again from the login scene.
class WholeRoadDropTest : public roadtest::WholeRoadFixture,
                          public testing::WithParamInterface<Admission> {
  protected:
    void TearDown() override {
        road.gateway().admit(Admission::Open);
        WholeRoadFixture::TearDown();
    }

    bool runningWithMonsters() {
        return runUntil([] { return running() && monstersThere(); }, 40);
    }
    static const GameConnection::Context& connection() {
        return GameConnection::Instance().context();
    }
    // Real time only, the game's clock stands still: the socket thread has taken an attempt
    // after the given one and left it in the given state.
    static bool attemptAfter(std::uint32_t id, ConnectionStatus status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (connection().ConnId() > id && connection().Status() == status) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static TipDialog* dialog() {
        auto* object = engine::GameObject::find("UIRoot/TipDialog");
        return object ? object->getComponent<TipDialog>() : nullptr;
    }
    static std::string shown(engine::Text* label) {
        return label && label->gameObject()->activeInHierarchy() ? label->text() : "<hidden>";
    }
    static std::string message() {
        TipDialog* box = dialog();
        return box ? shown(box->tipLbl.get()) : "<no box>";
    }
    static std::string caption() {
        TipDialog* box = dialog();
        engine::GameObject* button = box ? box->btn1.get() : nullptr;
        engine::Transform* label = button ? button->transform()->find("Text") : nullptr;
        return label ? shown(label->gameObject()->getComponent<engine::Text>()) : "<no button>";
    }
    static bool newLoginOffered() {
        return message() == QOR_Language::getValue(10003) &&
               caption() == QOR_Language::getValue(10002);
    }
};

TEST_P(WholeRoadDropTest, ASecondDropPastTheWindowOffersTheNewLogin) {
    boot();
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runningWithMonsters());
    road.gateway().dropClient();
    ASSERT_TRUE(runUntil([&] { return road.logins() == 2 && RoadReport::mainSceneRunning(); }));

    const std::uint32_t dropped = connection().ConnId();
    ASSERT_TRUE(road.gateway().admit(GetParam()));
    road.gateway().dropClient();
    ASSERT_TRUE(runUntil([] { return GlobalVar::reconnect == 1; }));
    EXPECT_TRUE(runUntil([] { return message().starts_with(QOR_Language::getValue(107496)); }))
        << message();
    // The first attempt, about 2 s after the failure.
    ASSERT_TRUE(runUntil([] { return QOR_ConnectionManager::connectTime == 1; }));
    const double firstAttempt = engine::Time::time() - QOR_ConnectionManager::startConnectTime;
    EXPECT_GE(firstAttempt, 2);
    EXPECT_LT(firstAttempt, 2.5);
    const bool refused = GetParam() == Admission::Refuse;
    ASSERT_TRUE(attemptAfter(
        dropped, refused ? ConnectionStatus::eDisconnected : ConnectionStatus::eConnecting));

    ASSERT_TRUE(runUntil([] { return newLoginOffered(); }, 40)) << message() << " / " << caption();
    const double offered = engine::Time::time() - QOR_ConnectionManager::startConnectTime;
    if (refused) {
        EXPECT_LT(offered, firstAttempt + 1) << "a refused attempt ends the reconnection at once";
        EXPECT_EQ(QOR_ConnectionManager::connectTime, 1);
    } else {
        // Attempts at about 2, 6, 10 and 14 s; the later ones find the first still in flight.
        EXPECT_GE(offered, QOR_ConnectionManager::RECONNECTTIME);
        EXPECT_LT(offered, QOR_ConnectionManager::RECONNECTTIME + 1);
        EXPECT_EQ(QOR_ConnectionManager::connectTime, 4);
    }
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(GlobalVar::mapEnter, 0);
    // An attempt of the given-up reconnection would hold the new login's connect back.
    EXPECT_EQ(connection().Status(), ConnectionStatus::eDisconnected);
    EXPECT_EQ(road.gateway().connections(), 2);

    // The box's button returns to the login scene, where the player starts again.
    LoginPlayer::click(dialog()->btn1.get());
    ASSERT_TRUE(runUntil([&] { return loginUp(); }));
    EXPECT_FALSE(TipDialog::IsOpen());
    ASSERT_TRUE(road.gateway().admit(Admission::Open));
    ASSERT_TRUE(logIn());
    ASSERT_TRUE(runningWithMonsters());
    EXPECT_EQ(road.logins(), 3);
    EXPECT_EQ(road.gateway().connections(), 3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "main");
}

INSTANTIATE_TEST_SUITE_P(Gateway, WholeRoadDropTest,
                         testing::Values(Admission::Refuse, Admission::Silent),
                         [](const testing::TestParamInfo<Admission>& info) {
                             return info.param == Admission::Refuse ? "Refuses" : "StaysSilent";
                         });

}  // namespace
