/*
 * Checks how class names become components, through the scene stub's name list, its GetType lookup
 * and the lookups of ReflectionUtil. Probe classes are registered under the MainGame and Boot
 * modules, so a test can tell where a name was found. For the stub tests, stubWith hands over the
 * names and runs a frame, and added reads back what landed on the object. Some tests first load
 * the real game module, which changes how missing names are treated.
 */
#include <string>
#include <vector>

#include "app/BootFixture.h"
#include "app/GameModule.h"
#include "app/ReflectionUtil.h"
#include "app/SceneBaseDll.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"

namespace {

using engine::ComponentModule;
using engine::ComponentRegistry;

struct ProbeA : engine::Component {};
struct ProbeB : engine::Component {};
struct BootOnly : engine::Component {};
// Has no registration below, because the cache test needs its name to miss first and to hit later.
struct LateProbe : engine::Component {};

// These are objects at namespace scope, so the names are registered during static initialisation,
// before a test body runs.
const engine::ComponentRegistration<ProbeA> probeA(ComponentModule::MainGame, "ProbeA");
const engine::ComponentRegistration<ProbeB> probeB(ComponentModule::MainGame, "ProbeB");
const engine::ComponentRegistration<BootOnly> bootOnly(ComponentModule::Boot, "BootOnly");

// A stub naming the classes it is given.
class ProbeStub : public SceneBaseDll {
  public:
    // Static because addComponent creates the stub without arguments; the names must be in place
    // before the stub is added.
    static inline std::vector<std::string> names;

  protected:
    void dllHandler() override {
        // The list has to be filled before the base handler runs, since that is what works through
        // it.
        scriptNameArr = names;
        SceneBaseDll::dllHandler();
    }
};

class SceneStubTest : public BootTest {
  protected:
    // The classes of the components on the object, in order, the stub left out.
    static std::vector<std::string> added(const engine::GameObject* object) {
        // Walks the components in the order they are held, so the tests compare the order of
        // adding as well as the set. Whatever matches none of the casts is left out.
        std::vector<std::string> names;
        for (const auto& component : object->components()) {
            if (dynamic_cast<ProbeA*>(component.get())) names.push_back("ProbeA");
            if (dynamic_cast<ProbeB*>(component.get())) names.push_back("ProbeB");
            if (dynamic_cast<BootOnly*>(component.get())) names.push_back("BootOnly");
        }
        return names;
    }
    engine::GameObject* stubWith(std::vector<std::string> names) {
        ProbeStub::names = std::move(names);
        auto* object = engine::GameObject::create("stub");
        object->addComponent<ProbeStub>();
        // Gives the stub a frame to run its handler, so the caller gets an object whose components
        // are already there.
        frame();
        return object;
    }
    // Returns void because the ASSERT macros need that. A failed one ends only this helper, not
    // the test that called it.
    static void loadGameModule() {
        auto library = engine::FileSystem::readAllBytes(RPG_GAMECODE_MODULE);
        ASSERT_TRUE(library);
        std::string error;
        SceneData::assembly = GameModule::load(*library, &error);
        ASSERT_NE(SceneData::assembly, nullptr) << error;
    }
};

TEST_F(SceneStubTest, WithoutARuntimeModuleAnUnknownNameIsSkippedSilently) {
    auto* object = stubWith({"ProbeA", "NoSuchClass", "ProbeB"});
    EXPECT_EQ(added(object), (std::vector<std::string>{"ProbeA", "ProbeB"}));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// BootOnly is registered in the Boot module alone, yet it is added in its place in the order and
// not logged. Only the name found nowhere leaves a message, and it does not stop ProbeB after it.
TEST_F(SceneStubTest, WithARuntimeModuleMissingNamesFallBackAndAreLogged) {
    loadGameModule();
    auto* object = stubWith({"ProbeA", "BootOnly", "NoSuchClass", "ProbeB"});
    EXPECT_EQ(added(object), (std::vector<std::string>{"ProbeA", "BootOnly", "ProbeB"}));
    EXPECT_TRUE(logged("missing component NoSuchClass"));
    EXPECT_FALSE(logged("missing component BootOnly"));
    engine::SceneManager::reset();
}

TEST_F(SceneStubTest, BytesThatAreNoModuleDoNotLoad) {
    std::string error;
    EXPECT_EQ(GameModule::load(engine::asBytes("not a library"), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(SceneStubTest, GetTypeTakesTheFirstHitAndStopsAtAModuleThatIsNone) {
    struct Case {
        const char* name;
        const char* module;
        const engine::ComponentClass* expected;
    };
    const auto* a = ComponentRegistry::find(ComponentModule::MainGame, "ProbeA");
    const auto* boot = ComponentRegistry::find(ComponentModule::Boot, "BootOnly");
    const auto* image = ComponentRegistry::find("engine.ui.Image");
    // The expected pointers must not be null, or a failed lookup would pass for a hit in the table
    // below.
    ASSERT_TRUE(a && boot && image);
    // ProbeA is found under game but not under nomodule, so an unknown module ends the search with
    // null instead of falling back to the others.
    for (const Case& c :
         {Case{"BootOnly", "game", boot}, Case{"ProbeA", "game", a}, Case{"ProbeA", "", a},
          Case{"ProbeA", "nomodule", nullptr}, Case{"nomodule.ProbeA", "", nullptr},
          Case{"engine.ui.Image", "", image}, Case{"NoSuchClass", "game", nullptr}}) {
        EXPECT_EQ(SceneBaseDll::GetType(c.name, c.module), c.expected) << c.name << " " << c.module;
    }
}

TEST_F(SceneStubTest, TheNameCacheIsKeyedByTheBareNameAndKeepsOnlyHits) {
    const auto* boot = ReflectionUtil::GetTypeByBuiltIn("BootOnly");
    ASSERT_NE(boot, nullptr);
    // Gets the class through a different lookup from the one above, by the bare name that the
    // first call cached, so the two calls must stay in this order.
    EXPECT_EQ(ReflectionUtil::GetTypeByMainAssembly("BootOnly"), boot);
    EXPECT_EQ(ReflectionUtil::GetTypeByGameAssembly("LateProbe"), nullptr);
    ComponentRegistry::add<LateProbe>(ComponentModule::MainGame, "LateProbe");
    // Had the miss above been cached, this would still return null after the registration.
    EXPECT_NE(ReflectionUtil::GetTypeByMainAssembly("LateProbe"), nullptr);
    EXPECT_EQ(ReflectionUtil::GetTypeByEngineUI("engine.ui.Image"),
              ComponentRegistry::find("engine.ui.Image"));
}

TEST_F(SceneStubTest, AddAndFindByNameResolveThroughTheGameModulesThenTheBootModule) {
    auto* parent = engine::GameObject::create("parent");
    auto* child = engine::GameObject::create("child");
    child->transform()->setParent(parent->transform(), false);
    engine::Component* a = ReflectionUtil::AddComopnent(parent, "ProbeA");
    ASSERT_NE(dynamic_cast<ProbeA*>(a), nullptr);
    EXPECT_NE(dynamic_cast<BootOnly*>(ReflectionUtil::AddComopnent(child, "BootOnly")), nullptr);
    // The search starts at the child and must return the very component added to the parent, hence
    // the comparison with a.
    EXPECT_EQ(ReflectionUtil::GetComponentInParent(child, "ProbeA"), a);
    EXPECT_EQ(ReflectionUtil::GetComponentInParent(child, "NoSuchClass"), nullptr);
    // Must come before the failing add below: looking up an unknown class logs nothing, while
    // adding one does.
    EXPECT_FALSE(logged("missing component"));
    EXPECT_EQ(ReflectionUtil::AddComopnent(child, "NoSuchClass"), nullptr);
    EXPECT_TRUE(logged("missing component NoSuchClass"));
}

}  // namespace
