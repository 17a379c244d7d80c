/*
 * Checks that ServerConfig's accessors write through to SceneData and, for the user id, to the
 * key-value store, and that its two initialisers fill them from a settings file in the package
 * folder. An accessor called with an argument sets the value and without one reads it. The tests
 * share static state, so the fixture gives each one fresh folders and resets that state
 * afterwards.
 */
#include "resources/ServerConfig.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/KeyValueStore.h"
#include "resources/DevelopmentSettings.h"
#include "support/TempFolder.h"

namespace {

// The "userID" here is taken by initDevelopmentDefaults but not by initLocalTest, which falls back
// to "fff".
constexpr const char* kSettings = R"({
    "center_server": "10.0.0.5",
    "channel": "morvat",
    "key": "0123456789abcdef0123456789abcdef",
    "sign": "test",
    "userID": "p03"
})";

class ServerConfigTest : public ::testing::Test {
  protected:
    // The folders are set before the reloads, so that nothing read later comes from the folders of
    // an earlier test.
    void SetUp() override {
        engine::Application::setPackageFolder(package.path());
        engine::Application::setStorageFolder(storage.path());
        engine::KeyValueStore::reload();
        DevelopmentSettings::reload();
    }
    void TearDown() override {
        ServerConfig::reset();
        SceneData::reset();
        DevelopmentSettings::reload();
        engine::KeyValueStore::reload();
        engine::Application::reset();
    }
    // Tests may call this after SetUp's reload, because the file is read on first use, not by the
    // reload itself.
    void writeSettings(const char* text) {
        engine::FileSystem::writeAllText(package / DevelopmentSettings::kFileName, text);
    }

    testsupport::TempFolder package;
    testsupport::TempFolder storage;
};

TEST_F(ServerConfigTest, UserIdIsKeptInTheStoreOnEveryWrite) {
    ServerConfig::userID("first");
    ServerConfig::userID("second");
    EXPECT_EQ(ServerConfig::userID(), "second");
    EXPECT_EQ(SceneData::userID, "second");
    EXPECT_EQ(engine::KeyValueStore::getString("userId"), "second");
}

TEST_F(ServerConfigTest, LoginValuesLiveInTheSceneDataAndTheTokenOnlyInMemory) {
    ServerConfig::single_server("10.1.2.3");
    ServerConfig::single_port(7001);
    ServerConfig::Token("secret-token");
    EXPECT_EQ(SceneData::single_server, "10.1.2.3");
    EXPECT_EQ(SceneData::single_port, 7001);
    EXPECT_EQ(ServerConfig::Token(), "secret-token");
    EXPECT_FALSE(engine::KeyValueStore::hasKey("token"));
    EXPECT_EQ(ServerConfig::serverId, 1);
    EXPECT_EQ(ServerConfig::serverName, "1区");
}

TEST_F(ServerConfigTest, LocalTestTakesAddressesAndKeysFromTheDevelopmentSettings) {
    writeSettings(kSettings);
    ServerConfig::initLocalTest();
    EXPECT_EQ(ServerConfig::userID(), "fff");
    EXPECT_EQ(engine::KeyValueStore::getString("userId"), "fff");
    EXPECT_EQ(ServerConfig::center_server(), "10.0.0.5");
    EXPECT_EQ(ServerConfig::single_port(), 8080);
    EXPECT_EQ(ServerConfig::time(), "1234214");
    EXPECT_EQ(ServerConfig::flag(), "hi");
    EXPECT_EQ(ServerConfig::sign(), "test");
    EXPECT_EQ(ServerConfig::channel(), "morvat");
    EXPECT_EQ(ServerConfig::market(), 0);
    EXPECT_EQ(ServerConfig::key(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(ServerConfig::sId(), "");

    // An id already in the store wins over the "fff" fallback, so a second call must not overwrite
    // it.
    engine::KeyValueStore::setString("userId", "kept");
    ServerConfig::initLocalTest();
    EXPECT_EQ(ServerConfig::userID(), "kept");
}

TEST_F(ServerConfigTest, DevelopmentDefaultsFillTheTestAccountWithoutPersistingIt) {
    writeSettings(kSettings);
    ServerConfig::initDevelopmentDefaults();
    EXPECT_EQ(SceneData::userID, "p03");
    EXPECT_EQ(SceneData::sign, "test");
    EXPECT_EQ(SceneData::key, "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(engine::KeyValueStore::hasKey("userId"));
}

TEST_F(ServerConfigTest, MissingOrDamagedSettingsLeaveTheValuesEmpty) {
    engine::Log::setEcho(false);
    // The cast lets the list deduce const char* for its elements; a bare nullptr beside string
    // literals would not compile. The cases are no file, text that is not JSON, an array instead
    // of an object, and a key of the wrong type.
    for (const char* text :
         {static_cast<const char*>(nullptr), "not json", "[1]", R"({"key":5})"}) {
        if (text) writeSettings(text);
        // Drops what the previous pass read, otherwise the new text would go unseen.
        DevelopmentSettings::reload();
        ServerConfig::initLocalTest();
        EXPECT_EQ(ServerConfig::key(), "") << (text ? text : "no file");
        EXPECT_EQ(ServerConfig::center_server(), "") << (text ? text : "no file");
    }
    engine::Log::setEcho(true);
}

}  // namespace
