#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/UpdateRoadFixture.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "engine/codec/JsonReader.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "net/GameConnection.h"
#include "net/NetworkManager.h"
#include "net/QOR_ConnectionManager.h"
#include "peers/RoadServer.h"
#include "ui/UIEventListener.h"

namespace roadtest {

using Packet = peers::GamePeer::Packet;

// The whole road on loopback peers: the update server and the account service on one HTTP
// peer, the game server behind the loopback gateway, and the sample package's scenes, tables,
// scripts and map; the player's only part is the account form and the start button.
class WholeRoadTest : public roadtest::UpdateRoadTest {
  protected:
    void SetUp() override {
        UpdateRoadTest::SetUp();
        std::string api = server->baseUrl();
        api.pop_back();
        launchConfig("api_ip," + api + "\n");
        server->setReply("/api/server/_list", serverList().dump());
    }
    void TearDown() override {
        // Joined, so that the next road's client starts its own socket thread.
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

    engine::Json serverList() const {
        engine::Json gate = {{"server_id", 1},
                             {"name", "Loopback"},
                             {"zone", 1},
                             {"flag", 0},
                             {"status", 1},
                             {"server_addr", "127.0.0.1"},
                             {"server_port", road.port()},
                             {"domain", ""},
                             {"max_online", 0},
                             {"online", 0},
                             {"sign", "sg1"}};
        return {{"zone", engine::Json::array({{{"zoneId", 1}, {"zoneName", "Z1"}}})},
                {"server", engine::Json::array({gate})},
                {"lastLogin", engine::Json::array()},
                {"default_server", 1}};
    }

    static engine::GameObject* find(const std::string& path) {
        return engine::GameObject::find(path);
    }
    // Waits until the object shows and listens to clicks.
    bool clickable(const std::string& path) {
        return runUntil([&] {
            engine::GameObject* target = find(path);
            return target && target->activeInHierarchy() && UIEventListener::Get(target)->onClick;
        });
    }
    bool click(const std::string& path) {
        if (!clickable(path)) return false;
        UIEventListener::Get(find(path))->onClick({});
        return true;
    }
    bool logIn() {
        if (!runUntil([&] { return loginUp(); }, 40)) return false;
        if (!runUntil([] {
                auto* form = find("UIRoot/Panel/LoginPanel");
                return form && form->activeInHierarchy();
            }))
            return false;
        // Typed once the form has filled in what it remembers.
        if (!clickable("UIRoot/Panel/LoginPanel/LoginBg")) return false;
        find("UIRoot/Panel/LoginPanel/LoginID")->getComponent<engine::InputField>()->setText("p03");
        if (!click("UIRoot/Panel/LoginPanel/LoginBg")) return false;
        // Start once the account service's list has named the server.
        const std::string header = "UIRoot/Panel/serverListpanel/loginContainerObject/";
        if (!runUntil([&] {
                auto* name = find(header + "serverName_bg/lblServerName");
                auto* label = name ? name->getComponent<engine::Text>() : nullptr;
                return label && label->text() == "Loopback";
            }))
            return false;
        return click(header + "start");
    }
    static bool running() {
        GameLoader* loader = GameLoader::Instance();
        return loader && loader->LoadState() == eFinished && RolePlayer::hero() &&
               !GlobalVar::isMapLoading && !NetworkManager::DisableDispatch();
    }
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
