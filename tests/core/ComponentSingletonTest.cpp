/*
 * Checks where ComponentSingleton gets its instance: from a component already in the scene, or
 * else from a new object in the kept scene. Once chosen, the instance is returned until it is
 * destroyed, and then the search starts again.
 */
#include "core/ComponentSingleton.h"

#include <gtest/gtest.h>

#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "support/SceneTreeTest.h"

namespace {

class Probe : public ComponentSingleton<Probe> {};

// Compares roots only, so a nested object must be passed as its root.
bool isKept(engine::GameObject* object) {
    for (const auto& root : engine::SceneManager::keptScene().roots()) {
        if (root.get() == object) return true;
    }
    return false;
}

using ComponentSingletonTest = SceneTreeTest;

TEST_F(ComponentSingletonTest, MadeOnFirstUseOnAKeptObjectNamedAfterTheClass) {
    Probe* probe = Probe::Instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->gameObject()->name(), "(anonymous namespace)::Probe");
    EXPECT_TRUE(isKept(probe->gameObject()));
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ComponentSingletonTest, FoundInTheSceneAndNotKept) {
    engine::GameObject* ui = makePath("UIRoot/Joystick");
    Probe* placed = ui->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), placed);
    EXPECT_FALSE(isKept(placed->gameObject()->transform()->root()->gameObject()));
}

TEST_F(ComponentSingletonTest, MoreThanOneIsLoggedAndOneIsTaken) {
    Probe* first = make("a")->addComponent<Probe>();
    Probe* second = make("b")->addComponent<Probe>();
    Probe* taken = Probe::Instance();
    EXPECT_TRUE(taken == first || taken == second);
    EXPECT_EQ(errors, std::vector<std::string>{"More than 1!"});
    // The second call returns the remembered instance without searching, so the error is not
    // logged again.
    EXPECT_EQ(Probe::Instance(), taken);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ComponentSingletonTest, ADestroyedInstanceIsReplaced) {
    Probe* first = Probe::Instance();
    engine::Object::destroyImmediate(first->gameObject());
    Probe* placed = make("again")->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), placed);
    // Only the component is destroyed here. The object "again" lives on, so the name check below
    // shows that a new object was made and this one was not reused.
    engine::Object::destroyImmediate(placed);
    Probe* made = Probe::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->gameObject()->name(), "again");
}

}  // namespace
