/*
 * Fills the login values in SceneData, either from the development settings alone or, for a local
 * test, together with the last stored user and fixed values.
 */
#include "resources/ServerConfig.h"

#include "engine/storage/KeyValueStore.h"
#include "resources/DevelopmentSettings.h"

void ServerConfig::userID(std::string value) {
    // Stored first, because the next line moves the value away.
    engine::KeyValueStore::setString(kUserIdKey, value);
    SceneData::userID = std::move(value);
}

void ServerConfig::initDevelopmentDefaults() {
    SceneData::userID = DevelopmentSettings::get("userID");
    SceneData::sign = DevelopmentSettings::get("sign");
    SceneData::key = DevelopmentSettings::get("key");
}

void ServerConfig::initLocalTest() {
    // Going through the setter writes the fallback "fff" to the store when no user was kept.
    userID(engine::KeyValueStore::getString(kUserIdKey, "fff"));
    center_server(DevelopmentSettings::get("center_server"));
    single_port(8080);
    time("1234214");
    flag("hi");
    sign(DevelopmentSettings::get("sign"));
    channel(DevelopmentSettings::get("channel"));
    market(0);
    key(DevelopmentSettings::get("key"));
    sId("");
}

void ServerConfig::reset() {
    token.clear();
    serverId = 1;
    serverName = "1区";
}
