/*
 * Checks that component classes can be looked up, created by name and seen through reflection from
 * a single registration. The fixture registers a few empty classes in three modules before each
 * test and clears those modules afterwards, while two more classes register themselves in
 * EngineCore during static initialisation and stay for the whole run. The tests then compare
 * ComponentRegistry with TypeRegistry, which must agree on the same classes even after the type
 * registry is reset.
 */
#include "engine/scene/ComponentRegistry.h"
#include "support/EngineTestFixture.h"

using engine::ComponentModule;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::TypeRegistry;

namespace {

// Image and GameImage end up sharing the short name Image, one as engine.ui.Image and one as plain
// Image, which is what makes the lookups below ambiguous.
struct Image : engine::Component {};
struct GameImage : engine::Component {};
struct GameLoader : engine::Component {};
struct BootStub : engine::Component {};
struct SelfRegistered : engine::Component {};
struct Other : engine::Component {};

// A class that scripts bind declares itself as a component in its one type declaration.
struct Gauge : engine::Component {
    int level = 3;
};
// The component call at the end of the chain also enters Gauge in ComponentRegistry, so no
// separate add is needed. The field makes level readable by name from a handle.
const engine::TypeRegistration gaugeTypes([](TypeRegistry& r) {
    r.define<Gauge>("Gauge", "engine")
        .base<engine::Component>()
        .field("level", &Gauge::level)
        .component(ComponentModule::EngineCore);
});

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
        for (auto module :
             {ComponentModule::EngineUI, ComponentModule::MainGame, ComponentModule::Boot}) {
            // EngineCore is left out on purpose of the list above: SelfRegistered and Gauge are
            // registered once before main, and clearing their module would lose them for the tests
            // that follow.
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
    // The bare name Image gives the class whose whole name is Image, not engine.ui.Image. The
    // qualified name is asked for again after it and must still give the engine class. A wrong
    // prefix is not stripped, so engine.GameLoader finds nothing although GameLoader exists.
    for (Case c : {Case{"engine.ui.Image", "engine.ui.Image"}, Case{"Image", "Image"},
                   Case{"engine.ui.Image", "engine.ui.Image"}, Case{"GameLoader", "GameLoader"},
                   Case{"TestMainDll", "TestMainDll"}, Case{"engine.GameLoader", nullptr},
                   Case{"Missing", nullptr}}) {
        const auto* type = ComponentRegistry::find(c.name);
        EXPECT_EQ(type ? type->qualifiedName : "", c.found ? c.found : "") << c.name;
    }
    // Naming the module settles the clash: within EngineUI the short name Image means
    // engine.ui.Image.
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
    // TestMainDll is a registered class that no ancestor carries, while Missing is no class at
    // all; both read as null.
    EXPECT_EQ(child->getComponentInParent("TestMainDll"), nullptr);
    EXPECT_EQ(child->getComponentInParent("Missing"), nullptr);
    EXPECT_EQ(root->addComponent("Missing"), nullptr);
    EXPECT_TRUE(logged("no component class named Missing"));
}

TEST_F(ComponentRegistryTest, ASecondRegistrationKeepsTheFirst) {
    // The clash is found across modules: GameLoader belongs to MainGame already, and creating it
    // by name must still build the first class, not BootStub.
    ComponentRegistry::add<BootStub>(ComponentModule::MainGame, "GameLoader");
    GameObject* object = GameObject::create("A");
    EXPECT_NE(dynamic_cast<GameLoader*>(object->addComponent("GameLoader")), nullptr);
    EXPECT_TRUE(logged("registered twice"));
}

TEST_F(ComponentRegistryTest, ClassesRegisterThemselvesAtLoad) {
    const auto* type = ComponentRegistry::find("SelfRegistered");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->module, ComponentModule::EngineCore);
    // The short and the qualified name lead to the same entry, so comparing the pointers is
    // enough.
    EXPECT_EQ(ComponentRegistry::find("engine.SelfRegistered"), type);
}

TEST_F(ComponentRegistryTest, OneRegistrationSeenByBothViews) {
    const TypeRegistry& types = TypeRegistry::global();
    const engine::TypeInfo* loader = types.find("GameLoader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->cppType(), typeid(GameLoader));
    EXPECT_EQ(loader->componentClass(), ComponentRegistry::find("GameLoader"));
    ASSERT_NE(loader->base(), nullptr);
    EXPECT_EQ(loader->base()->qualifiedName(), "engine.Component");
    const engine::TypeInfo* image = types.find("engine.ui.Image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ns(), "engine.ui");
    EXPECT_EQ(image->componentClass(), ComponentRegistry::find(ComponentModule::EngineUI, "Image"));

    // A component added by name is handed to scripts as its own class.
    engine::Component* added = GameObject::create("A")->addComponent("GameLoader");
    ASSERT_NE(added, nullptr);
    // The pointer is deliberately held as the base class. The handle must still report GameLoader,
    // so its type comes from the object itself and not from the static type of the pointer.
    auto shared = std::static_pointer_cast<engine::Component>(added->shared_from_this());
    EXPECT_EQ(types.handleOf(shared).type(), loader);

    GameObject* object = GameObject::create("B");
    auto* gauge = dynamic_cast<Gauge*>(object->addComponent("Gauge"));
    ASSERT_NE(gauge, nullptr);
    // The value differs from the initial 3, so reading 8 through reflection proves that the handle
    // reaches this very object.
    gauge->level = 8;
    auto gaugeShared = std::static_pointer_cast<Gauge>(gauge->shared_from_this());
    EXPECT_EQ(types.find("engine.Gauge")->get("level", types.handleOf(gaugeShared)),
              engine::Value(8));
    EXPECT_EQ(object->getComponentInParent("engine.Gauge"), gauge);
}

TEST_F(ComponentRegistryTest, RegistrationsOutliveResetsUntilTheirModuleIsCleared) {
    // A reset rebuilds the type registry from the recorded registrations, so each TypeInfo is
    // fetched again here and none is kept from before.
    TypeRegistry::resetGlobal();
    for (const char* name : {"GameLoader", "engine.ui.Image", "SelfRegistered", "Gauge"}) {
        const engine::TypeInfo* type = TypeRegistry::global().find(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->componentClass(), ComponentRegistry::find(name)) << name;
    }
    // Still GameImage and GameLoader only; the reset has not entered them a second time.
    EXPECT_EQ(ComponentRegistry::classes(ComponentModule::MainGame).size(), 2u);

    ComponentRegistry::clear(ComponentModule::MainGame);
    // The second reset shows that a cleared module is not brought back, while EngineUI, which was
    // not cleared, is.
    TypeRegistry::resetGlobal();
    EXPECT_EQ(TypeRegistry::global().find("GameLoader"), nullptr);
    EXPECT_EQ(ComponentRegistry::find("GameLoader"), nullptr);
    EXPECT_NE(TypeRegistry::global().find("engine.ui.Image"), nullptr);
    EXPECT_TRUE(problems.empty());
}

TEST_F(ComponentRegistryTest, ClassesThatReflectionCannotTakeAreRefused) {
    struct Case {
        void (*add)();
        const char* name;
        const char* logged;
    };
    // Three reasons for refusal: the name is taken by another class, the C++ type is already
    // registered under another name, and the name belongs to a type that reflection already knows.
    for (Case c : {Case{[] { ComponentRegistry::add<Other>(ComponentModule::Boot, "GameLoader"); },
                        "GameLoader", "registered twice"},
                   Case{[] { ComponentRegistry::add<GameLoader>(ComponentModule::Boot, "Loader"); },
                        "Loader", "C++ type registered twice"},
                   Case{[] {
                            ComponentRegistry::add<Other>(ComponentModule::EngineCore,
                                                          "engine.Component");
                        },
                        "engine.Component", "type registered twice: engine.Component"}}) {
        // The expected messages overlap, as all contain "registered twice", so one left from the
        // previous case could satisfy the next.
        problems.clear();
        c.add();
        EXPECT_TRUE(logged(c.logged)) << c.name;
        EXPECT_EQ(ComponentRegistry::find(ComponentModule::Boot, c.name), nullptr) << c.name;
        EXPECT_EQ(TypeRegistry::global().find<Other>(), nullptr) << c.name;
    }
    // Nothing refused is declared again by a reset.
    problems.clear();
    TypeRegistry::resetGlobal();
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(TypeRegistry::global().find("Loader"), nullptr);
}
