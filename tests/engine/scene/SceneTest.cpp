/*
 * Builds object trees from JSON and checks what comes out, both for scenes loaded by name from a
 * scratch package folder and for templates parsed from a string. A test writes scene files, loads
 * one through SceneManager and then looks objects up by name or path. The JSON names component
 * classes, so these must be registered before a load; SetUp does that for the shared ones. Panel
 * records what it was given and what it could see in Awake, which shows that fields and references
 * are filled in before Awake runs.
 */
#include <fstream>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Prefab.h"
#include "support/EngineTestFixture.h"

using engine::ComponentModule;
using engine::ComponentRegistry;
using engine::GameObject;
using engine::Ref;
using engine::SceneManager;

namespace {

// A panel that reads its widgets and settings from the scene data.
class Panel : public engine::Component {
  public:
    // Stays -1 until Awake runs, then becomes 1 if the label reference was already set and 0 if
    // not.
    int awakeSawLabel = -1;
    std::string title;
    // A default other than zero, so a field left alone can be told from one read as 0.
    int count = 7;
    engine::Vector3 offset;
    Ref<GameObject> label;
    Ref<Recorder> button;
    std::vector<Ref<GameObject>> items;

    // Reads into members that already hold their defaults; a value of the wrong type leaves the
    // member as it was.
    void readFields(const engine::ComponentFields& fields) override {
        fields.read("title", title);
        fields.read("count", count);
        fields.read("offset", offset);
        label = fields.object("label");
        button = fields.component<Recorder>("button");
        items = fields.objects("items");
    }

  protected:
    void Awake() override { awakeSawLabel = label ? 1 : 0; }
};

// Marks the first scene's survivors.
class Survivor : public engine::Component {};

}  // namespace

class SceneTest : public EngineTest {
  protected:
    std::filesystem::path package;
    std::vector<std::string> journal;

    void SetUp() override {
        // The base fixture goes first here and its TearDown comes before the folder is removed, so
        // the engine is set up and shut down while the package exists.
        EngineTest::SetUp();
        package = scratchFolder("scene");
        std::filesystem::create_directories(package / "scenes");
        engine::Application::setPackageFolder(package);
        ComponentRegistry::add<Panel>(ComponentModule::MainGame, "Panel");
        ComponentRegistry::add<Recorder>(ComponentModule::MainGame, "Recorder");
        ComponentRegistry::add<Survivor>(ComponentModule::MainGame, "Survivor");
    }
    void TearDown() override {
        // Also drops classes that a single test registered, such as Hop, so they do not carry over
        // into the next test.
        ComponentRegistry::clear(ComponentModule::MainGame);
        EngineTest::TearDown();
        std::filesystem::remove_all(package);
    }
    // Scenes are loaded by bare name, and "login" is stored as scenes/login.json. Writing the same
    // name again replaces the file.
    void writeScene(const std::string& name, const std::string& text) {
        std::ofstream(package / "scenes" / (name + ".json")) << text;
    }
};

// The panel comes first and refers forwards to objects made after it.
constexpr const char* kLoginScene = R"({"objects": [
  {"name": "Canvas", "components": [{"class": "Panel", "fields": {
      "title": "Login", "count": 3, "offset": [1, 2, 3],
      "label": {"ref": "Canvas/Box/Label"}, "button": {"ref": "Canvas/Box/Button"},
      "items": [{"ref": "Canvas/Box"}, {"ref": "Nowhere"}, null]}}],
   "children": [{"name": "Box", "position": [0, 5, 0], "rotation": [0, 90, 0], "children": [
      {"name": "Label", "active": false, "tag": "UI", "layer": 5},
      {"name": "Button", "components": [{"class": "Recorder", "enabled": false}]}]}]},
  {"name": "Keeper", "keep": true, "components": [{"class": "Survivor"}]},
  {"name": "Ghost", "components": [{"class": "NoSuchClass"}]}
]})";

TEST_F(SceneTest, LoadsObjectsFieldsAndReferences) {
    writeScene("login", kLoginScene);
    ASSERT_TRUE(SceneManager::loadScene("login"));
    EXPECT_EQ(SceneManager::activeSceneName(), "login");

    auto* panel = GameObject::find("Canvas")->getComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    // The label comes later in the file than the panel, so references can be resolved only once
    // the objects exist, and Awake has to wait until after that.
    EXPECT_EQ(panel->awakeSawLabel, 1);
    EXPECT_EQ(panel->title, "Login");
    EXPECT_EQ(panel->count, 3);
    EXPECT_EQ(panel->offset, engine::Vector3(1, 2, 3));
    GameObject* label = panel->label.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->name(), "Label");
    EXPECT_FALSE(label->activeSelf());
    EXPECT_EQ(label->tag(), "UI");
    EXPECT_EQ(label->layer(), 5);
    // A component reference names the path of an object; the Recorder is then picked from that
    // object by type, even though it is disabled.
    ASSERT_TRUE(panel->button);
    EXPECT_FALSE(panel->button->enabled());
    // References that cannot be resolved and null entries keep their slots as empty references, so
    // positions match those in the file.
    ASSERT_EQ(panel->items.size(), 3u);
    EXPECT_EQ(panel->items[0]->name(), "Box");
    EXPECT_FALSE(panel->items[1]);
    EXPECT_TRUE(logged("Nowhere"));
    EXPECT_TRUE(logged("NoSuchClass"));
    // An unknown class costs the object its component, not its existence.
    EXPECT_NE(GameObject::find("Ghost"), nullptr);

    engine::Transform* box = GameObject::find("Canvas/Box")->transform();
    EXPECT_TRUE(engine::Vector3::approximately(box->localPosition(), {0, 5, 0}));
    EXPECT_TRUE(engine::Vector3::approximately(box->localEulerAngles(), {0, 90, 0}));
}

TEST_F(SceneTest, KeptObjectsSurviveALoadAndOthersAreDestroyed) {
    writeScene("login", kLoginScene);
    writeScene("main", R"({"objects": [{"name": "World"}]})");
    ASSERT_TRUE(SceneManager::loadScene("login"));
    // A Ref turns empty when its object is destroyed, so it can be tested after the swap where a
    // plain pointer would dangle.
    Ref<GameObject> canvas(GameObject::find("Canvas"));
    GameObject* runtime = GameObject::create("Runtime");
    SceneManager::dontDestroyOnLoad(runtime);
    canvas->addComponent<Recorder>(&journal);

    // Inside a frame the swap waits for the end of the frame.
    struct Loader : engine::Component {
        bool* stillThere;
        explicit Loader(bool* out) : stillThere(out) {}
        void Update() override {
            // Called from inside a frame, this just records the request. The old scene must stay
            // whole until the end of the frame because its components are still being updated.
            SceneManager::loadScene("main");
            *stillThere = GameObject::find("Canvas") != nullptr;
        }
    };
    bool stillThere = false;
    GameObject::find("Ghost")->addComponent<Loader>(&stillThere);
    frame();
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(SceneManager::activeSceneName(), "main");
    EXPECT_FALSE(canvas);
    EXPECT_EQ(journal.back(), "Canvas:OnDestroy");
    EXPECT_NE(GameObject::find("World"), nullptr);
    EXPECT_NE(GameObject::find("Keeper"), nullptr);
    EXPECT_NE(GameObject::find("Runtime"), nullptr);
    // The two roots are Keeper, marked "keep" in the file, and Runtime, marked by the call above.
    EXPECT_EQ(SceneManager::keptScene().roots().size(), 2u);
}

TEST_F(SceneTest, MissingOrBadScenesChangeNothing) {
    writeScene("start", R"({"objects": [{"name": "Start"}]})");
    ASSERT_TRUE(SceneManager::loadScene("start"));
    // Pairs a scene that must be refused with a piece of the log line that gives the reason. The
    // running scene must stay untouched, so the data has to be checked before anything is
    // destroyed.
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* logLine;
    };
    for (Case c :
         {Case{"absent", nullptr, "not in the package"}, Case{"../start", nullptr, "name refused"},
          Case{"broken", "{\"objects\": [", "not a JSON object"},
          Case{"noname", R"({"objects": [{"components": []}]})", "has no name"},
          Case{"badpos", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "three numbers"},
          Case{"badchild", R"({"objects": [{"name": "A", "children": [{"name": 3}]}]})",
               "has no name"},
          Case{"badcomp", R"({"objects": [{"name": "A", "components": [{"fields": {}}]}]})",
               "no class name"}}) {
        if (c.text) writeScene(c.name, c.text);
        // Several cases expect the same words, "has no name" for one, so an entry left by an
        // earlier case could hide a missing message.
        problems.clear();
        EXPECT_FALSE(SceneManager::loadScene(c.name)) << c.name;
        EXPECT_TRUE(logged(c.logLine)) << c.name;
        EXPECT_EQ(SceneManager::activeSceneName(), "start") << c.name;
        EXPECT_NE(GameObject::find("Start"), nullptr) << c.name;
    }
    EXPECT_TRUE(SceneManager::isSceneInPackage("start"));
    EXPECT_FALSE(SceneManager::isSceneInPackage("absent"));
    // This path would lead back to the existing start.json, so the answer comes from refusing the
    // name, not from a missing file.
    EXPECT_FALSE(SceneManager::isSceneInPackage("../scenes/start"));
}

TEST_F(SceneTest, WrongFieldTypesLeaveDefaults) {
    writeScene("odd", R"({"objects": [{"name": "P", "components": [{"class": "Panel",
        "fields": {"title": 5, "count": "three", "offset": [1, "x", 3], "label": "Canvas"}}]}]})");
    ASSERT_TRUE(SceneManager::loadScene("odd"));
    auto* panel = GameObject::find("P")->getComponent<Panel>();
    // The values are a number for a text, a text for a number, a vector with a text in the middle
    // and a plain string where a {"ref": ...} object belongs.
    EXPECT_EQ(panel->title, "");
    EXPECT_EQ(panel->count, 7);
    // One bad element rejects the whole vector: the valid 1 and 3 are not stored.
    EXPECT_EQ(panel->offset, engine::Vector3());
    EXPECT_FALSE(panel->label);
    EXPECT_TRUE(logged("field count is not a whole number"));
}

TEST_F(SceneTest, TemplatesAndLiveObjectsInstantiate) {
    auto prefab = engine::Prefab::parse(R"({"name": "Tips", "children": [
        {"name": "Label"}, {"name": "Close", "components": [{"class": "Panel",
         "fields": {"label": {"ref": "Tips/Label"}}}]}]})",
                                        "template Tips");
    ASSERT_NE(prefab, nullptr);
    GameObject* root = GameObject::create("UIRoot");
    GameObject* first = prefab->instantiate(root->transform());
    GameObject* second = prefab->instantiate(root->transform());
    // The root is renamed on instantiation, yet the reference "Tips/Label" still resolves, because
    // paths are matched within the copy and by the template's own names.
    EXPECT_EQ(first->name(), "Tips(Clone)");
    EXPECT_EQ(root->transform()->childCount(), 2u);
    // Each copy's references point into that copy.
    auto* panel = second->transform()->find("Close")->gameObject()->getComponent<Panel>();
    EXPECT_EQ(panel->label.get(), second->transform()->find("Label")->gameObject());
    EXPECT_EQ(panel->awakeSawLabel, 1);
    // Valid JSON that is not an object and JSON that breaks off both give null.
    EXPECT_EQ(engine::Prefab::parse("[1]", "template Bad"), nullptr);
    EXPECT_EQ(engine::Prefab::parse("{", "template Broken"), nullptr);

    first->transform()->setLocalPosition({1, 2, 3});
    // Adding the component runs Awake and OnEnable at once; disabling it then adds OnDisable. The
    // copy takes over the disabled state, so it gets Awake without OnEnable.
    first->addComponent<Recorder>(&journal)->setEnabled(false);
    GameObject* copy = GameObject::instantiate(*first);
    EXPECT_EQ(copy->name(), "Tips(Clone)(Clone)");
    // The copy is placed at the top level although the original sits under UIRoot. That root is at
    // the origin, so the copy's world position equals the original's local one.
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    EXPECT_TRUE(engine::Vector3::approximately(copy->transform()->position(), {1, 2, 3}));
    EXPECT_EQ(copy->transform()->childCount(), 2u);
    auto* copiedRecorder = copy->getComponent<Recorder>();
    ASSERT_NE(copiedRecorder, nullptr);
    EXPECT_FALSE(copiedRecorder->enabled());
    EXPECT_NE(copiedRecorder, first->getComponent<Recorder>());
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Tips(Clone):Awake", "Tips(Clone):OnEnable",
                                        "Tips(Clone):OnDisable", "Tips(Clone)(Clone):Awake"}));
}

TEST_F(SceneTest, ALoadAskedForDuringABuildFollowsIt) {
    struct Hop : engine::Component {
        void Awake() override { SceneManager::loadScene("second"); }
    };
    // Registered here because the struct is local to this test; it has to happen before "first" is
    // loaded.
    ComponentRegistry::add<Hop>(ComponentModule::MainGame, "Hop");
    writeScene("first",
               R"({"objects": [{"name": "A", "components": [{"class": "Hop"}]}, {"name": "B"}]})");
    writeScene("second", R"({"objects": [{"name": "C"}]})");
    // Awake asks for "second" while "first" is still being built. The request is held until the
    // build is done and then carried out before this call returns, so "second" is already active
    // below.
    ASSERT_TRUE(SceneManager::loadScene("first"));
    EXPECT_EQ(SceneManager::activeSceneName(), "second");
    EXPECT_EQ(GameObject::find("B"), nullptr);
    EXPECT_NE(GameObject::find("C"), nullptr);
}
