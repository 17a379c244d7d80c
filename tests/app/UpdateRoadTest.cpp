/*
 * Boots the client against a test HTTP server, runs it until the login scene is up, then checks
 * what the update left in local storage and which requests the server saw. One test lets the
 * downloads succeed; the other fails one file and boots again on the same storage.
 */
#include "app/UpdateRoadFixture.h"

namespace {

using roadtest::UpdateRoadTest;
using Behaviour = testsupport::TestHttpServer::Behaviour;

TEST_F(UpdateRoadTest, TheChainUpdatesTheChangedFilesAndReachesTheLoginScene) {
    boot();
    ASSERT_TRUE(runUntil([&] { return loginUp(); }, 40)) << engine::SceneManager::activeSceneName();
    EXPECT_EQ(local("f1.txt"), files.at("f1.txt"));
    EXPECT_EQ(local("f2.txt"), files.at("f2.txt"));
    EXPECT_EQ(local("version.bytes"), "5");
    EXPECT_TRUE(recorded("f1.txt"));
    EXPECT_TRUE(recorded("f2.txt"));
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
    EXPECT_NE(SceneData::assembly, nullptr);
    EXPECT_EQ(UrlManager::serverRootPath(), "/ch1");
}

TEST_F(UpdateRoadTest, AGivenUpFileLetsTheGameStartAndTheNextRunFetchesIt) {
    server->setBehaviour("/ch1/MMOResources/Android/f2.txt", Behaviour::fail(503));
    boot();
    ASSERT_TRUE(runUntil([&] { return loginUp(); }, 40)) << engine::SceneManager::activeSceneName();
    int f2Requests = 0;
    for (const auto& request : server->requests())
        f2Requests += request.path.find("/f2.txt") != std::string::npos;
    // Each 503 costs one attempt, so the request count equals the per-file limit.
    EXPECT_EQ(f2Requests, AutoUpdate::kFileAttempts);
    EXPECT_EQ(local("f1.txt"), files.at("f1.txt"));
    EXPECT_EQ(local("f2.txt"), "<none>");
    // The version must not reach 5 while f2.txt is missing, and temp.bytes still names that file.
    EXPECT_NE(local("version.bytes"), "5");
    EXPECT_NE(local("temp.bytes").find("f2.txt"), std::string::npos) << local("temp.bytes");
    // A new run on the same storage with the server back.
    engine::SceneManager::reset();
    engine::MainLoop::reset();
    resetBoot();
    QOR_AutoUpdateUtil::reset();
    QOR_UpdateResourceBackground::reset();
    server->setBehaviour("/ch1/MMOResources/Android/f2.txt", Behaviour{});
    // Drops the first run's requests, so the zero counts below speak for the second run alone.
    server->clearRequests();
    boot();
    ASSERT_TRUE(runUntil([&] { return loginUp(); }, 40));
    EXPECT_EQ(local("f2.txt"), files.at("f2.txt"));
    EXPECT_EQ(local("version.bytes"), "5");
    EXPECT_EQ(requestsEndingWith("f1.txt"), 0);
    EXPECT_EQ(requestsEndingWith("update_config_5.bytes"), 0);
}

}  // namespace
