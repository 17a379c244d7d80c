#include <filesystem>

#include "app/BootFixture.h"
#include "core/StartPanel.h"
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

}  // namespace
