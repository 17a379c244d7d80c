/*
 * Boots the client from a copy of the sample package and checks how far it gets when the fixture
 * sets up no update server. The first test drives the real scene chain frame by frame until the
 * login scene stands. The other two skip that chain and go straight to one part of the package
 * each, the script pack and the font. Every test works on its own copy under temp, made once the
 * base fixture is up.
 */
#include <filesystem>

#include "app/BootFixture.h"
#include "core/StartPanel.h"
#include "data/MyUISettings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

// The client's chain on the sample package without an update server.
class PackageRoadTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        std::filesystem::copy(std::string(RPG_BINARY_DIR) + "/package", temp / "pkg",
                              std::filesystem::copy_options::recursive);
    }
};

TEST_F(PackageRoadTest, FirstSceneReachesTheLoginSceneWithTheVerifiedModule) {
    ASSERT_TRUE(engine::SceneManager::loadScene("Start"));
    // The panel is looked up before its component is asked for, so a frame in which it does not
    // exist yet counts as not ready.
    ASSERT_TRUE(runUntil([] {
        return engine::SceneManager::activeSceneName() == "GameLogin" &&
               engine::GameObject::find("UIRoot/Panel/StartPanel") &&
               engine::GameObject::find("UIRoot/Panel/StartPanel")->getComponent<StartPanel>() &&
               engine::GameObject::find("DontDestroyObject");
    })) << engine::SceneManager::activeSceneName();
    EXPECT_NE(SceneData::assembly, nullptr);
    EXPECT_EQ(GameConfigParams::getParam("dllversion"), "1");
    EXPECT_EQ(GameConfigParams::getParam("codeversion"), "6");
    EXPECT_NE(engine::GameObject::find("DontDestroyObject"), nullptr);
    EXPECT_EQ(engine::GameObject::find("codeUpdate"), nullptr);
}

TEST_F(PackageRoadTest, TheSampleScriptPackStartsTheScriptHost) {
    engine::GameObject::create("Main");
    auto pack = engine::FileSystem::readAllBytes(temp / "pkg/MMOResources/Android/plugin");
    ASSERT_TRUE(pack);
    // The request handler does nothing, because the test delivers the pack itself through
    // packArrived.
    LuaManager::setPackRequest([&](const std::string&, bool) {});
    int done = 0;
    MsgUtil::addEventListener(
        "lua_init_done", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "done"),
                                                        [&](const std::any&) { ++done; }));
    auto& host = LuaManager::instance();
    host.loadLuaScript();
    host.packArrived(&*pack);
    // Stops at the step that raises lua_init_done and after 20 steps at the latest, so a host that
    // never finishes fails the count below instead of hanging.
    for (int i = 0; i < 20 && done == 0; ++i) host.onDoingLua();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(host.luaLoadedState, 7);
}

TEST_F(PackageRoadTest, TheSamplePackageCarriesTheAssetFont) {
    MyUISettings::reset();
    const auto font = MyUISettings::assetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->face(20), nullptr) << font->file();
    MyUISettings::reset();
}

}  // namespace
