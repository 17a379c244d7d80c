#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "combat/HookControl.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_ArriveActionVo.h"
#include "entities/records/UsData.h"
#include "net/GameConnection.h"
#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "net/TestGateway.h"
#include "resources/QOR_PoolManager.h"
#include "world/QOR_JumpPoint.h"
#include "world/QOR_MapDivider.h"
#include "world/TravelFixture.h"

// The hero on a map of three areas split by blocked columns 3 and 7, each area one mesh island
// (x 0-3, 4-7 and 8-10, y 0-6), joined by jump point 1 (2.5, 1.5) -> (4.5, 1.5) and jump point 2
// (6.5, 1.5) -> (8.5, 1.5). The hero walks 3 units a second. Time moves by fixed steps of 0.02 s
// on the manual clock; the scripts' events are recorded; move packets reach a loopback gateway
// once connect() has run.
// An arrive action that counts its runs and where the hero stood then.
class Probe : public QOR_ArriveActionVo {
  public:
    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override {
        ++runs;
        at = actor.currentPoint();
    }
    int runs = 0;
    engine::Vector2 at;
};

class HeroTest : public TravelFixture {
  protected:
    static constexpr std::int32_t kScene = 10;
    static constexpr double kStep = 0.02;

    void SetUp() override {
        TravelFixture::SetUp();
        engine::Log::setMainThread();
        engine::Time::useManualClock();
        engine::Time::reset();
        engine::Time::setMaximumDeltaTime(1);
        engine::MainLoop::reset();
        QOR_FrameTimerManager::clear();
        ThingUtil::reset();
        PlayerData::reset();
        GameConnection::reset();
        NetworkManager::reset();
        loadTables({{"scenes_cfg", R"({"10": {"maptype": 1}, "11": {"maptype": 2}})"},
                    {"common_cfg", R"({"base_speed": {"value": 300}})"},
                    {"jumppoint_cfg",
                     R"({"10": {"jump": {"1": {"posX": 2.5, "posY": 1.5, "targetX": 4.5,
                        "targetY": 1.5}, "2": {"posX": 6.5, "posY": 1.5, "targetX": 8.5,
                        "targetY": 1.5}}}})"}});
        std::vector<std::pair<int, int>> mesh;
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 10; ++column)
                if (column != 3 && column != 7) mesh.emplace_back(column, row);
        loadMap(std::vector<std::string>(6, "111#222#33"), 100, mesh);
        GlobalVar::sceneId = kScene;
        MsgUtil::setScriptCall([this](std::string_view, const engine::Value::Array& args) {
            if (!args.empty()) events.push_back(args.front().asText());
            lastArgs = args;
        });
    }
    void TearDown() override {
        gateway.reset();
        GameConnection::reset();
        NetworkManager::reset();
        ThingUtil::reset();
        PlayerData::reset();
        QOR_FrameTimerManager::clear();
        QOR_PoolManager::reset();
        // The entities' objects go with the scene, before the engine's own statics.
        engine::MainLoop::reset();
        TravelFixture::TearDown();
        engine::Time::reset();
        engine::Time::useRealClock();
    }

    RolePlayer& hero(float x = 1.5f, float y = 1.5f) {
        RolePlayer& made = makeHero(kScene, x, y);
        made.usData()->spd(1);
        made.usData()->hp(100);
        QOR_MapDivider::instance().updateMapDivider();
        return made;
    }

    // Moves both clocks by one fixed step and ticks the "default" timer once.
    static void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            engine::Time::advanceManualClock(kStep);
            engine::Time::beginFrame();
            QOR_FrameTimerManager::frameHandle();
        }
    }
    static std::optional<engine::Vector2> walkEnd(const RolePlayer& h) {
        if (h.walkPath.empty()) return std::nullopt;
        return h.walkPath.back();
    }

    // The gateway, keyed, with the connection sending at once.
    void connect() {
        GameConnection::Intervals intervals;
        intervals.pass = std::chrono::milliseconds(1);
        GameConnection::Instance().SetIntervals(intervals);
        gateway = std::make_unique<nettest::TestGateway>();
        MsgUtil::addEventListener(
            "connectionInitKey",
            MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "key"),
                                           [this](const std::any&) { keyed = true; }));
        GameConnection::Instance().Connect("127.0.0.1", gateway->port());
        ASSERT_TRUE(gateway->accept());
        gateway->sendKey(0x4C21);
        for (int i = 0; i < 5000 && !keyed; ++i) {
            NetworkManager::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(keyed);
    }
    // The next raw packet's bytes as hex, or "none" when nothing comes within a short wait.
    std::string nextPacket(int timeoutMs = 3000) {
        auto frame = gateway->readDataFrame(timeoutMs);
        if (!frame) return "none";
        EXPECT_EQ(frame->type, Clt2GateProtocol::eRawPacket);
        return nettest::hexOf(frame->payload);
    }

    std::unique_ptr<nettest::TestGateway> gateway;
    bool keyed = false;
    std::vector<std::string> events;
    // What the last script event carried, its name first.
    engine::Value::Array lastArgs;
};
