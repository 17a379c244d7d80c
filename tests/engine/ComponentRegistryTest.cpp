/*
 * Checks that component classes can be found by module and name, and that game objects can add and
 * find components through those names. The fixture registers four classes in three modules before
 * each test and clears those modules afterwards. One more class registers itself through a static
 * object in the engine core module, which the fixture leaves alone.
 */
#include "EngineTestFixture.h"
#include "engine/ComponentRegistry.h"

using engine::ComponentModule;
using engine::ComponentRegistry;
using engine::GameObject;

namespace {

// Lookups go by the registered name, not the C++ one: GameImage is registered as "Image", and
// BootStub as "TestMainDll".
struct Image : engine::Component {};
struct GameImage : engine::Component {};
struct GameLoader : engine::Component {};
struct BootStub : engine::Component {};
struct SelfRegistered : engine::Component {};

// Registered before main, as a loading module does.
const engine::ComponentRegistration<SelfRegistered> registration(ComponentModule::EngineCore,
                                                                 "engine.SelfRegistered");

}  // namespace

class ComponentRegistryTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ComponentRegistry::add<Image>(ComponentModule::EngineUI, "engine.ui.Image");
        ComponentRegistry::add<GameImage>(ComponentModule::MainGame, "Image");
        ComponentRegistry::add<GameLoader>(ComponentModule::MainGame, "GameLoader");
        ComponentRegistry::add<BootStub>(ComponentModule::Boot, "TestMainDll");
    }
    void TearDown() override {
        // The engine core module is missing from this list on purpose: its static registration
        // runs once per process, so clearing it would lose SelfRegistered for later tests.
        for (auto module :
             {ComponentModule::EngineUI, ComponentModule::MainGame, ComponentModule::Boot}) {
            ComponentRegistry::clear(module);
        }
        EngineTest::TearDown();
    }
};

TEST_F(ComponentRegistryTest, QualifiedAndBareLookups) {
    struct Case {
        const char* name;
        const char* found;  // qualified name, or null for none
    };
    // Bare "Image" finds the game's class, whose full name is exactly that, ahead of
    // engine.ui.Image. A wrong prefix is not stripped, so "engine.GameLoader" finds nothing.
    for (Case c : {Case{"engine.ui.Image", "engine.ui.Image"}, Case{"Image", "Image"},
                   Case{"engine.ui.Image", "engine.ui.Image"}, Case{"GameLoader", "GameLoader"},
                   Case{"TestMainDll", "TestMainDll"}, Case{"engine.GameLoader", nullptr},
                   Case{"Missing", nullptr}}) {
        const auto* type = ComponentRegistry::find(c.name);
        // Null on either side becomes an empty text, so one comparison covers both found and
        // missing names.
        EXPECT_EQ(type ? type->qualifiedName : "", c.found ? c.found : "") << c.name;
    }
    // Limited to one module, the same bare name reaches the engine's class.
    EXPECT_EQ(ComponentRegistry::find(ComponentModule::EngineUI, "Image")->qualifiedName,
              "engine.ui.Image");
    EXPECT_EQ(ComponentRegistry::find(ComponentModule::Boot, "GameLoader"), nullptr);
    EXPECT_EQ(ComponentRegistry::classes(ComponentModule::MainGame).size(), 2u);
}

TEST_F(ComponentRegistryTest, AddByNameAndFindInAncestors) {
    GameObject* root = GameObject::create("Root");
    GameObject* child = GameObject::create("Child");
    child->transform()->setParent(root->transform());
    engine::Component* loader = root->addComponent("GameLoader");
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(dynamic_cast<GameLoader*>(loader), nullptr);
    EXPECT_EQ(child->getComponentInParent("GameLoader"), loader);
    // This class is registered but sits on neither object, while the next name is not registered
    // at all; both give null.
    EXPECT_EQ(child->getComponentInParent("TestMainDll"), nullptr);
    EXPECT_EQ(child->getComponentInParent("Missing"), nullptr);
    EXPECT_EQ(root->addComponent("Missing"), nullptr);
    EXPECT_TRUE(logged("no component class named Missing"));
}

TEST_F(ComponentRegistryTest, ASecondRegistrationKeepsTheFirst) {
    // The same name in the same module is offered for another type. The object must still receive
    // a GameLoader, and the log must mention the repeat.
    ComponentRegistry::add<BootStub>(ComponentModule::MainGame, "GameLoader");
    GameObject* object = GameObject::create("A");
    EXPECT_NE(dynamic_cast<GameLoader*>(object->addComponent("GameLoader")), nullptr);
    EXPECT_TRUE(logged("registered twice"));
}

TEST_F(ComponentRegistryTest, ClassesRegisterThemselvesAtLoad) {
    const auto* type = ComponentRegistry::find("SelfRegistered");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->module, ComponentModule::EngineCore);
    // The bare and the full name must lead to the same record, not to two equal ones.
    EXPECT_EQ(ComponentRegistry::find("engine.SelfRegistered"), type);
}
