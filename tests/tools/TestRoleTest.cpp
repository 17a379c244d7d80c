/*
 * Checks that the first component created becomes the shared instance and moves to the kept scene,
 * while a second one changes neither. TearDown resets the static instance before the base
 * teardown, so each test starts from null.
 */
#include "tools/TestRole.h"

#include "ToolsFixture.h"
#include "engine/scene/SceneManager.h"

namespace {

class TestRoleTest : public ToolsTest {
  protected:
    void TearDown() override {
        TestRole::reset();
        ToolsTest::TearDown();
    }
};

TEST_F(TestRoleTest, TheFirstOneStaysTheInstanceAndSurvivesSceneLoads) {
    EXPECT_EQ(TestRole::Instance(), nullptr);
    auto* first = engine::GameObject::create("first")->addComponent<TestRole>();
    auto* second = engine::GameObject::create("second")->addComponent<TestRole>();
    EXPECT_EQ(TestRole::Instance(), first);
    EXPECT_NE(TestRole::Instance(), second);
    EXPECT_EQ(first->gameObject()->scene(), &engine::SceneManager::keptScene());
    EXPECT_NE(second->gameObject()->scene(), &engine::SceneManager::keptScene());
}

}  // namespace
