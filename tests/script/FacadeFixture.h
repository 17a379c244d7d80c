#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/effects/QOR_EffectManager.h"
#include "core/AppFacade.h"
#include "core/RemoteLogSender.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigParser.h"
#include "engine/scene/GameObject.h"
#include "entities/EntityFixture.h"
#include "entities/player/UserPlayer.h"
#include "interp/host/ScriptManager.h"
#include "net/GameConnection.h"
#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "net/TestGateway.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "script/UIInterface.h"
#include "support/LogCapture.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapPath.h"
#include "world/TravelFixture.h"
#include "world/WorldMapUtil.h"

namespace facade {

// The map and table loaders of the travel tests.
struct Travel : TravelFixture {
    using TravelFixture::loadMap;
    using TravelFixture::loadTables;
};

// A loopback gateway that the game connection is keyed with; reads what the client sent.
class Wire {
  public:
    Wire() {
        GameConnection::reset();
        GameConnection::Intervals intervals;
        intervals.pass = std::chrono::milliseconds(1);
        GameConnection::Instance().SetIntervals(intervals);
        MsgUtil::addEventListener(
            "connectionInitKey",
            MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "key"),
                                           [this](const std::any&) { keyed = true; }));
        GameConnection::Instance().Connect("127.0.0.1", gateway.port());
        if (!gateway.accept()) return;
        gateway.sendKey(0x4C21);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!keyed && std::chrono::steady_clock::now() < deadline) {
            NetworkManager::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Wire() {
        GameConnection::reset();
        NetworkManager::reset();
    }
    // The payloads of the data frames sent so far, in hexadecimal; waits a little for the last.
    std::vector<std::string> sent() {
        std::vector<std::string> payloads;
        while (auto frame = gateway.readDataFrame(200)) {
            payloads.push_back(nettest::hexOf(frame->payload));
        }
        return payloads;
    }

    nettest::TestGateway gateway;
    bool keyed = false;
};

// The entity test engine, plus the combat, update and logging state the facade reaches and a
// facade as fresh as the run's first use.
class FacadeTest : public entities::EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        resetFacade();
    }
    void TearDown() override {
        resetFacade();
        EntityTest::TearDown();
    }
    static void resetFacade() {
        QOR_ConfigParser::reset();
        CommonConfig::reset();
        QOR_MapConfigData::reset();
        QOR_MapPath::reset();
        QOR_MapDivider::reset();
        WorldMapUtil::reset();
        QOR_BaseSkillVO::reset();
        QOR_SkillDataCenter::reset();
        QOR_EffectManager::reset();
        RemoteLogSender::reset();
        ScriptManager::Install(nullptr);
        QOR_UpdateResourceBackground::reset();
        QOR_AutoUpdateUtil::isUpdatingBg = false;
        QOR_AutoUpdateUtil::isUpdatingBgOver = false;
        AppFacade::reset();
        UIInterface& ui = UIInterface::instance();
        ui.playerPos = {};
        ui.isNoTipShow = true;
    }

    static UIInterface& ui() { return UIInterface::instance(); }

    // The hero with its record in scene `scene`.
    std::shared_ptr<RolePlayer> hero(std::int64_t id = 77, std::int32_t scene = 10) {
        // The main scene's camera node, which follows the hero.
        if (!engine::GameObject::find("Main")) engine::GameObject::create("Main");
        auto made = makeHero(id);
        made->data()->scene_id = scene;
        return made;
    }
    static std::shared_ptr<UserPlayer> addPlayer(const std::shared_ptr<UsData>& record) {
        return ThingUtil::instance().addUser(record);
    }
    static std::string charId(std::int64_t id) {
        return ThingUtil::instance().getThingById(id)->data()->CharId();
    }

    LogCapture log;
};

}  // namespace facade
