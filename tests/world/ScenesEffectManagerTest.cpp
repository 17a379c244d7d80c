/*
 * Tests the playing of scene effects from table rows through bundle loading to the placed
 * instance, and their end by duration, group stop or Clear(). Play() enters an item in its group
 * at once, whereas the instance appears after load() has pumped the loader. Durations advance with
 * tick() and destroyed objects vanish with frame(), so a test has to call the one whose result it
 * checks. The manager, tables and scene are global and are reset around each test.
 */
#include "world/ScenesEffectManager.h"

#include <gtest/gtest.h>

#include "core/QOR_ContainerUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/render/Camera.h"
#include "engine/scene/MainLoop.h"
#include "resources/LoaderFixture.h"
#include "ui/ViewTree.h"

namespace {

using engine::GameObject;

// The rows differ in what the tests compare: pivot_type 1, 2 and 3 for the three parents, scale in
// percent, a duration in ticks for "glow", and is_reset on "rain" alone.
constexpr const char* kEffects = R"({
    "rain": {"id": "rain", "group": "weather", "duration": 0, "category": "effects/scene",
             "resource_name": "rain", "pivot_type": 1, "posx": 1, "posy": 2, "posz": 3,
             "rotatex": 0, "rotatey": 90, "rotatez": 0, "scale": 50, "is_reset": 1},
    "snow": {"id": "snow", "group": "weather", "duration": 0, "category": "effects/scene",
             "resource_name": "snow", "pivot_type": 2, "scale": 100},
    "glow": {"id": "glow", "group": "lights", "duration": 3, "category": "effects/scene",
             "resource_name": "glow", "pivot_type": 3, "scale": 100},
    "ghost": {"id": "ghost", "group": "lights", "duration": 0, "category": "effects/scene",
              "resource_name": "ghost", "pivot_type": 1, "scale": 100},
    "odd": {"id": "odd", "group": "lights", "duration": 0, "category": "effects/scene",
            "resource_name": "odd", "pivot_type": 1, "scale": 100}
})";

// The effect tables, model bundles for rain, snow and glow ("odd" holds another model,
// "ghost" has no bundle), the entity container, the main camera and the UI root.
class ScenesEffectTest : public loader::LoaderTest {
  protected:
    // Resets come before the set-up, since the manager, containers and main loop outlive a single
    // test.
    void SetUp() override {
        LoaderTest::SetUp();
        engine::MainLoop::reset();
        QOR_ContainerUtil::clearAll();
        ScenesEffectManager::reset();
        QOR_ConfigManager::getInstance().putTable("scenes_effect_cfg",
                                                  engine::Json::parse(kEffects));
        QOR_ConfigManager::getInstance().putTable(
            "scenes_effect_group_define_cfg",
            engine::Json::parse(R"({"weather": {"is_single": 1}, "lights": {"is_single": 0}})"));
        LoadManager::m_AssetBundleManifest = std::make_shared<engine::BundleManifest>(
            std::map<std::string, std::vector<std::string>>{});
        for (const char* name : {"rain", "snow", "glow"}) model(name, name);
        model("odd", "other");
        // Becomes the parent of effects with pivot_type 1.
        container = GameObject::create("Thing");
        auto* camera = GameObject::create("camera");
        camera->setTag("MainCamera");
        camera->addComponent<engine::Camera>();
    }
    // The effects manager goes first, while the container and scene objects still exist; the
    // loader's own clean-up comes last.
    void TearDown() override {
        ScenesEffectManager::reset();
        QOR_ConfigManager::reset();
        QOR_ContainerUtil::clearAll();
        engine::MainLoop::reset();
        LoaderTest::TearDown();
    }
    // Packs one prefab into the bundle effects/scene/<bundle>. Bundle and asset are named apart so
    // that a bundle can lack the model its row asks for, as "odd" does.
    void model(const std::string& bundle, const std::string& asset) {
        const std::string path = "effects/scene/" + bundle;
        inPackage(path,
                  loader::packed(path, {{asset,
                                         engine::AssetKind::Prefab,
                                         results::textBytes(R"({"name": ")" + asset + R"("})"),
                                         {}}}));
    }
    ScenesEffectManager& effects() { return ScenesEffectManager::instance(); }
    // An instance is there only after this; right after Play() the item exists without one.
    void load() {
        for (int i = 0; i < 3; ++i) {
            pump();
            pumpAll();
        }
    }
    // Runs the end-of-frame destruction.
    static void frame() { engine::MainLoop::runFrame(); }
    // Moves the clock by 0.02 s and runs the frame timers once. It does not run the main loop, so
    // objects destroyed during a tick stay until frame().
    static void tick() {
        engine::Time::advanceManualClock(0.02);
        engine::Time::beginFrame();
        QOR_FrameTimerManager::frameHandle();
    }
    // Gives 0 for a group that does not exist, so tests that care about its removal check
    // GetGroupList() for null instead.
    std::size_t count(const std::string& group) {
        const auto* items = effects().GetGroupList(group);
        return items ? items->size() : 0;
    }
    // The group must exist, as its list is dereferenced unchecked, and at() throws for an index
    // past the end. The result is null while the item has no instance.
    GameObject* instanceOf(const std::string& group, std::size_t index = 0) {
        return effects().GetGroupList(group)->at(index)->gameObject.get();
    }

    GameObject* container = nullptr;
};

TEST_F(ScenesEffectTest, ASingleGroupReplaysItsOneItemOthersAddItems) {
    EXPECT_TRUE(effects().IsGroupSingle("weather"));
    EXPECT_FALSE(effects().IsGroupSingle("lights"));
    EXPECT_FALSE(effects().IsGroupSingle("none"));
    effects().Play("rain");
    load();
    GameObject* rain = instanceOf("weather");
    ASSERT_NE(rain, nullptr);
    // Kept to show that "snow" reuses this very item: the count stays 1 and the pointer stays the
    // same, while its id and instance change.
    auto item = effects().GetGroupList("weather")->front();
    effects().Play("snow");
    EXPECT_EQ(count("weather"), 1u);
    EXPECT_EQ(effects().GetGroupList("weather")->front(), item);
    load();
    // Lets the end-of-frame destruction run before the item's instance is checked.
    frame();
    EXPECT_EQ(item->id, "snow");
    EXPECT_EQ(item->gameObject->name(), "snow(Clone)");

    // The same id twice gives two items, because "lights" has is_single 0. No load is needed,
    // since items are entered by Play() itself.
    effects().Play("glow");
    effects().Play("glow");
    EXPECT_EQ(count("lights"), 2u);
    effects().Play("nothing");
    EXPECT_EQ(effects().GetGroupList("nothing"), nullptr);
}

TEST_F(ScenesEffectTest, PivotsAndPlacementFollowTheRow) {
    effects().Play("rain");
    effects().Play("glow");
    load();
    GameObject* rain = instanceOf("weather");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->transform()->parent(), container->transform());
    EXPECT_EQ(rain->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
    // The row's scale of 50 is a percentage and becomes 0.5 on all three axes.
    EXPECT_EQ(rain->transform()->localScale(), (engine::Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_NEAR(rain->transform()->localEulerAngles().y, 90, 1e-3f);
    GameObject* glow = instanceOf("lights");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->transform()->parent(),
              ViewTree::Instance()->GetLayer(ViewTreeLayer::TipsLayer)->transform());
    // Takes over the item of the single group "weather", so index 0 now holds the snow instance,
    // which hangs under the main camera.
    effects().Play("snow");
    load();
    EXPECT_EQ(instanceOf("weather")->transform()->parent(), engine::Camera::main()->transform());
}

// Counts how often its object is switched on.
class EnableCounter : public engine::Component {
  public:
    int enables = 0;

  protected:
    void OnEnable() override { ++enables; }
};

TEST_F(ScenesEffectTest, TheSameEffectAgainRestartsItsInstanceOnlyWithIsResetAndItsDuration) {
    effects().Play("rain");
    effects().Play("glow");
    load();
    GameObject* rain = instanceOf("weather");
    GameObject* glow = instanceOf("lights");
    // Adding the counter to an active object already counts 1. The replay of "rain" switches it
    // off and on again, which makes 2, while "glow" stays at 1 without is_reset.
    auto* rainCount = rain->addComponent<EnableCounter>();
    auto* glowCount = glow->addComponent<EnableCounter>();
    effects().Play("rain");
    EXPECT_EQ(instanceOf("weather"), rain);
    EXPECT_TRUE(rain->activeSelf());
    EXPECT_EQ(rainCount->enables, 2);
    EXPECT_EQ(count("weather"), 1u);

    // "lights" is not single: the same id adds an item; replaying the item itself restarts
    // its three ticks without touching the instance.
    for (int i = 0; i < 3; ++i) tick();
    auto item = effects().GetGroupList("lights")->front();
    // Without this replay the next tick would be the fourth and end the item. With it, three more
    // ticks pass and the one after them ends it.
    item->Play(item->data);
    EXPECT_EQ(glowCount->enables, 1);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(count("lights"), 1u);
    tick();
    EXPECT_EQ(effects().GetGroupList("lights"), nullptr);
}

TEST_F(ScenesEffectTest, DurationsCountTicksAndEndedItemsLeaveTheirGroup) {
    effects().Play("glow");
    load();
    // A Ref turns false once its object is destroyed, so it can still be asked after frame(), when
    // a raw pointer would dangle.
    engine::Ref<GameObject> glow = instanceOf("lights");
    ASSERT_TRUE(glow);
    // The entry starts counting at its first tick.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(count("lights"), 1u);
    // With duration 3 the end comes on the fourth tick: the first sets the start and three more
    // have to pass.
    tick();
    // The group goes with its last item, hence null and not an empty list.
    EXPECT_EQ(effects().GetGroupList("lights"), nullptr);
    frame();
    EXPECT_FALSE(glow);
    EXPECT_EQ(logged("end tick"), 1);
}

TEST_F(ScenesEffectTest, LoadFailuresAndMissingAssetsLeaveItemsWithoutInstance) {
    effects().Play("ghost");
    effects().Play("odd");
    load();
    // Keeps pumping while time passes, so that the null instances below mean failed loads and not
    // loads still under way.
    for (int i = 0; i < 30; ++i) {
        pump();
        advance(1);
    }
    // Failed items stay in their group until they are stopped, and stopping has to cope with the
    // missing instance.
    ASSERT_EQ(count("lights"), 2u);
    EXPECT_EQ(instanceOf("lights", 0), nullptr);
    EXPECT_EQ(instanceOf("lights", 1), nullptr);
    EXPECT_EQ(logged("SceneEffect加载失败:odd:other"), 1);
    effects().StopPlayByGroup("lights");
    EXPECT_EQ(effects().GetGroupList("lights"), nullptr);
}

TEST_F(ScenesEffectTest, ClearDestroysEveryInstanceAndGivesBackTheBundles) {
    effects().Play("rain");
    effects().Play("glow");
    load();
    engine::Ref<GameObject> rain = instanceOf("weather");
    effects().Clear();
    frame();
    EXPECT_FALSE(rain);
    EXPECT_TRUE(effects()._dic.empty());
    // The bundle's entry remains in asset_map, where at() would throw otherwise, but the count
    // held under "OtherBase" is back at 0.
    EXPECT_EQ(loader().asset_map.at("effects/scene/rain")->referenceCount("OtherBase"), 0);
}

}  // namespace
