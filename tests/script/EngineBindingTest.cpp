/*
 * Checks the bridge between Lua scripts and the engine from both ends: a test prepares engine
 * objects in C++, calls a Lua function by name, then compares the returned values and in places
 * the objects themselves. The fixture loads one script into a newly bound state before a test body
 * runs, and `call` is the path by which arguments go in and results come back by position.
 * Resources, quality settings and input are shared by the whole process, so they are put back once
 * the state is gone. The registration test stands outside the fixture because it must watch the
 * log while the binding is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/BundlePacker.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture2D.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/motion/Animation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/MonoBehaviour.h"
#include "engine/storage/FileSystem.h"
#include "script/LuaBinder.h"
#include "support/EngineTestFixture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

// A component from outside the engine that counts its waves.
class Waver : public engine::MonoBehaviour {
  public:
    int waves = 0;

  protected:
    void Awake() override {
        // A script reaches this operation by its name alone, so the text here must match what the
        // script passes when it asks for the call.
        registerOperation("Wave", [this] { ++waves; });
    }
};

std::string fixture(const std::string& name) {
    // Binary mode keeps the script's bytes as they are on disk. A file that cannot be opened
    // yields an empty string here rather than an error, so a mistyped name shows up later than
    // this line.
    std::ifstream in(std::filesystem::path(RPG_FIXTURES_DIR) / "lua" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A script state bound as the script host binds it, running the engine fixture script.
class EngineBindingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A new state per test matters to the animation test, which expects something to be absent
        // until the script requires it. A state shared between tests could not promise that.
        state = std::make_unique<engine::LuaState>();
        // Binding comes before the script is run, so the names it touches while loading already
        // resolve.
        LuaBinder::Bind(state->binder());
        state->setFile("bound_engine.lua", fixture("bound_engine.lua"));
        state->doFile("bound_engine.lua");
    }
    void TearDown() override {
        // The state goes first, because it may still hold handles to engine objects, and the base
        // class takes the engine down last.
        state.reset();
        engine::Resources::reset();
        engine::QualitySettings::reset();
        engine::Input::reset();
        EngineTest::TearDown();
    }
    std::vector<engine::Value> call(const std::string& name, engine::Value::Array args = {}) {
        // A result is insisted on here, so a Lua function that is meant to show a script error
        // catches it itself and returns a flag and the message, as badTexture does. Tests that
        // assert the size first do so because indexing past the end of a vector is undefined.
        return state->call(name, args).value();
    }

    std::unique_ptr<engine::LuaState> state;
};

}  // namespace

TEST(EngineBindingListTest, TheSceneSystemAndAnimationNamesAreRegistered) {
    engine::LuaState state;
    // The capture has to exist before Bind, since the line about unregistered types is logged
    // while binding.
    LogCapture log;
    LuaBinder::Bind(state.binder());
    // Stays empty when no such line is logged, and the checks below then pass, as nothing was left
    // out.
    std::string missing;
    for (const std::string& line : log.lines)
        if (line.starts_with("types not registered")) missing = line;
    for (const char* name : {"engine.Behaviour",
                             "engine.MonoBehaviour",
                             "engine.Physics",
                             "engine.Texture2D",
                             "engine.AssetBundle",
                             "engine.SystemInfo",
                             "engine.KeyCode",
                             "engine.Resources",
                             "engine.SkinnedMeshRenderer",
                             "engine.Space",
                             "engine.MeshCollider",
                             "engine.CapsuleCollider",
                             "engine.CharacterController",
                             "engine.Animation",
                             "engine.AnimationClip",
                             "engine.AnimationState",
                             "engine.AnimationBlendMode",
                             "engine.QueueMode",
                             "engine.PlayMode",
                             "engine.WrapMode",
                             "engine.QualitySettings",
                             "engine.BlendWeights",
                             "engine.RenderTexture",
                             "engine.Rigidbody",
                             "engine.TrackedReference",
                             "engine.LightType",
                             "engine.SleepTimeout"}) {
        // The comma keeps a name from matching a longer one: "engine.AnimationClip," in the list
        // does not count against "engine.Animation". The last entry has no comma after it, so the
        // next check looks at the end of the text.
        EXPECT_EQ(missing.find(std::string(name) + ","), std::string::npos) << name;
        EXPECT_FALSE(missing.ends_with(name)) << name;
    }
}

TEST_F(EngineBindingTest, VectorsAreMadeWithNewAndDoArithmetic) {
    auto r = call("vectors");
    ASSERT_EQ(r.size(), 13u);
    EXPECT_FLOAT_EQ(r[0].asFloat(), 5);
    EXPECT_FLOAT_EQ(r[1].asFloat(), 9);
    // Lua hands an operator its operands in the order written, so the number can arrive first or
    // second, and the binding must take both orders to give 6 twice.
    EXPECT_FLOAT_EQ(r[2].asFloat(), 6) << "number times vector";
    EXPECT_FLOAT_EQ(r[3].asFloat(), 6) << "vector times number";
    EXPECT_FLOAT_EQ(r[4].asFloat(), 3);
    EXPECT_FLOAT_EQ(r[5].asFloat(), -2) << "negation";
    EXPECT_FLOAT_EQ(r[6].asFloat(), 2);
    EXPECT_TRUE(r[7].asBool()) << "equal by value";
    EXPECT_FALSE(r[8].asBool());
    EXPECT_EQ(r[9].asText(), "(1.0, 2.0, 3.0)");
    EXPECT_FLOAT_EQ(r[10].asFloat(), 32);
    EXPECT_FLOAT_EQ(r[11].asFloat(), 1);
    EXPECT_FLOAT_EQ(r[12].asFloat(), 0);
}

TEST_F(EngineBindingTest, ScriptRaysHitTheEnginesColliders) {
    auto* box = engine::GameObject::create("crate")->addComponent<engine::BoxCollider>();
    box->transform()->setPosition({0, 0, 5});
    // The same Lua function is asked twice with only the argument changed: with 0 its ray meets
    // the crate, with 3 it passes by.
    auto hit = call("raycast", {engine::Value(0)});
    ASSERT_EQ(hit.size(), 4u);
    EXPECT_TRUE(hit[0].asBool());
    EXPECT_NEAR(hit[1].asFloat(), 14.5, 1e-4);
    EXPECT_EQ(hit[2].asText(), "crate");
    EXPECT_FLOAT_EQ(hit[3].asFloat(), 5);
    EXPECT_FALSE(call("raycast", {engine::Value(3)})[0].asBool()) << "beside the crate";

    engine::Application::setScreenSize(800, 600);
    auto* camera = engine::GameObject::create("camera")->addComponent<engine::Camera>();
    camera->transform()->setPosition({0, 0, -10});
    camera->setOrthographic(true);
    camera->setOrthographicSize(3);  // 100 pixels a unit
    // The screen's centre is x 400, so pixel 500 lies 100 pixels to the right, which is 1 unit.
    // The aliasing shared_ptr shares the component's ownership but points to it as a Camera, so
    // the registry is given that type and not the one weak_from_this carries.
    auto ray = call("rayFromScreen",
                    {engine::TypeRegistry::global().handleOf(
                         std::shared_ptr<engine::Camera>(camera->weak_from_this().lock(), camera)),
                     engine::Value(500), engine::Value(300)});
    ASSERT_EQ(ray.size(), 2u);
    EXPECT_NEAR(ray[0].asFloat(), 1, 1e-4);
    EXPECT_NEAR(ray[1].asFloat(), 1, 1e-4);
}

TEST_F(EngineBindingTest, ScriptsLoadBuiltInResources) {
    testsupport::TempFolder package;
    engine::Application::setPackageFolder(package.path());
    // Files have an extension on disk but are asked for without it: config/motd.txt is loaded as
    // config/motd, and that is also the name the asset reports.
    engine::FileSystem::writeAllText(package.path() / "config" / "motd.txt", "welcome");
    engine::FileSystem::writeAllBytes(package.path() / "ui" / "dot.png",
                                      engine::Texture2D(3, 2).encodeToPng());
    auto text = call("loadText", {engine::Value("config/motd")});
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1].asText(), "config/motd");
    EXPECT_EQ(text[2].asText(), "welcome");
    EXPECT_FALSE(call("loadText", {engine::Value("config/none")})[0].asBool());
    auto picture = call("loadPicture", {engine::Value("ui/dot")});
    ASSERT_EQ(picture.size(), 3u);
    EXPECT_EQ(picture[0].asInt(), 3);
    EXPECT_EQ(picture[1].asInt(), 2);
    EXPECT_FLOAT_EQ(picture[2].asFloat(), 1);
    // The script function returns false and the error's message, and the message has to name the
    // refused size.
    auto refused = call("badTexture", {engine::Value(100000), engine::Value(100000)});
    EXPECT_FALSE(refused[0].asBool()) << "a picture past the size limit is a script error";
    EXPECT_NE(refused[1].asText().find("100000x100000"), std::string::npos);
}

TEST_F(EngineBindingTest, EnumConstantsAndStaticFieldsReadAsNumbers) {
    // The key goes down before the call, because the script reads the key state while it runs.
    engine::Input::pressKey("A");
    auto r = call("constants");
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].asInt(), 27);
    EXPECT_EQ(r[1].asInt(), 97);
    EXPECT_EQ(r[2].asInt(), 2);
    EXPECT_EQ(r[3].asInt(), 1);
    EXPECT_EQ(r[4].asInt(), -1);
    EXPECT_TRUE(r[5].asBool()) << "a key asked by code";
    EXPECT_FALSE(r[6].asBool());
    EXPECT_FALSE(r[7].asBool());
}

TEST_F(EngineBindingTest, TheLegacyAnimationIsRequiredAndPlaysFromScripts) {
    auto* animation = engine::GameObject::create("hero")->addComponent<engine::Animation>();
    auto walk = std::make_shared<engine::AnimationClip>();
    walk->setLength(0.8f);
    animation->addClip(walk, "walk");
    auto r = call("playWalk",
                  {engine::TypeRegistry::global().handleOf(std::shared_ptr<engine::Animation>(
                      animation->weak_from_this().lock(), animation))});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_TRUE(r[0].asBool()) << "absent before require";
    EXPECT_TRUE(r[1].asBool());
    EXPECT_TRUE(r[2].asBool());
    EXPECT_EQ(r[3].asText(), "walk");
    EXPECT_FLOAT_EQ(r[4].asFloat(), 0.8f);
    EXPECT_FALSE(r[5].asBool());
    // These two look at the C++ object after the script has returned, which shows that the handle
    // led to this very component and not to a copy.
    EXPECT_TRUE(animation->isPlaying("walk"));
    EXPECT_FLOAT_EQ(animation->state("walk")->speed(), 2) << "the state's property write";
}

TEST_F(EngineBindingTest, QualitySettingsAndSystemInformationAnswerScripts) {
    auto r = call("quality");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].asInt(), 1);
    EXPECT_EQ(r[1].asInt(), 0);
    EXPECT_EQ(r[2].asText(), "Fast");
    EXPECT_GE(r[3].asInt(), 1);
    // Read again from C++ to show that script and engine look at one setting.
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
}

TEST_F(EngineBindingTest, BehavioursTurnStepAndCallLaterFromScripts) {
    auto* waver = engine::GameObject::create("waver")->addComponent<Waver>();
    waver->transform()->setEulerAngles({0, 90, 0});  // its own forward is the world's +x
    // Scripts see the unregistered class as its registered base.
    std::shared_ptr<engine::MonoBehaviour> seen(waver->weak_from_this().lock(), waver);
    auto r = call("turnAndStep", {engine::TypeRegistry::global().handleOf(seen)});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].asBool());
    // One unit along its own forward accounts for x 1 only, so z 1 must come from a step in
    // another direction. The comparison is approximate because a turn of 90 degrees leaves small
    // rounding errors.
    EXPECT_TRUE(engine::Vector3::approximately(waver->transform()->position(), {1, 0, 1}));
    // The delayed call needs frames to pass before it fires. A count of exactly 1 also shows that
    // it did not repeat within these 20.
    frames(20);
    EXPECT_EQ(waver->waves, 1);
}

TEST_F(EngineBindingTest, ScriptsOpenBundlesAndReadTheirAssets) {
    engine::BundleSource source;
    source.name = "texts";
    source.assets.push_back({"greeting", engine::AssetKind::Text, engine::Bytes{'h', 'i'}, {}});
    auto packed = engine::BundlePacker::pack(source);
    ASSERT_TRUE(packed);
    // Lua strings carry their length and may hold zero bytes, so the packed bundle can cross as a
    // plain string.
    auto r = call("openBundle", {engine::Value(std::string(engine::asText(*packed)))});
    ASSERT_EQ(r.size(), 6u);
    EXPECT_TRUE(r[0].asBool());
    EXPECT_EQ(r[1].asText(), "texts");
    EXPECT_EQ(r[2].asText(), "greeting");
    EXPECT_TRUE(r[3].asBool());
    EXPECT_FALSE(r[4].asBool());
    EXPECT_EQ(r[5].asText(), "hi");
    LogCapture log;
    EXPECT_FALSE(call("openBundle", {engine::Value("not a bundle")})[0].asBool());
}
