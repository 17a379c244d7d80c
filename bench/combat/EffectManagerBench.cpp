/*
 * Measures two per-frame jobs of the effect code: showing collected effects within a time budget,
 * and updating the fading after-images of moving entities. Bundles are packed in memory and placed
 * straight into the loader's cache, so neither benchmark depends on asset files. Setup and
 * teardown enclose each benchmark, because the managers, tables, clock and settings are shared by
 * the whole process. The budget case needs the real clock, while the after-image case uses a
 * manual one to keep its trails and clones in a steady state.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/effects/EffectOwner.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/Log.h"
#include "engine/motion/Animator.h"
#include "engine/motion/AnimatorController.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "world/QOR_SceneRange.h"

namespace {

// Spins instead of sleeping, because a sleep may wake much later than asked, which would blur
// costs as small as 0.2 ms. A cost of zero returns after the first check.
void busyFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// An entity with a body whose position read costs `cost` seconds: the work of one effect.
class BenchEntity : public EffectOwner {
  public:
    // Builds the container, root and body as a chain of parents. Category, source id and model are
    // all set, so the record describes the same model as the body's name.
    BenchEntity(std::int64_t id, engine::GameObject* container) {
        record.roleId = id;
        record.category(std::string("monster"));
        record.srcCid(std::string("m1"));
        record.modelSrc(std::string("m1"));
        root = engine::GameObject::create(std::to_string(id));
        root->transform()->setParent(container->transform());
        body = engine::GameObject::create("m1");
        body->transform()->setParent(root->transform());
    }
    ThingData* ownerData() const override { return &record; }
    // The cost is charged on each call, so it equals the work of one effect only as long as
    // showing an effect reads the position once.
    engine::Vector2 ownerPoint() const override {
        busyFor(cost);
        return {};
    }
    engine::GameObject* ownerBody() const override { return body.get(); }
    engine::GameObject* ownerRoot() const override { return root.get(); }
    std::int32_t ownerDirection() const override { return 0; }

    // Mutable because the const accessor above hands out a pointer through which the record can be
    // changed.
    mutable ThingData record;
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::GameObject> body;
    double cost = 0;
};

// The loader holds the bundle `name` with a model template of the same name, as after a load.
std::shared_ptr<BundleLoadParam> cachedBundle(const std::string& name) {
    engine::BundleSource source;
    source.name = name;
    // Takes the part after the last slash: "effects/fight/fx_hit" gives "fx_hit". A name without a
    // slash is used whole, because npos + 1 wraps to 0.
    const std::string prefab = R"({"name": ")" + name.substr(name.rfind('/') + 1) + R"("})";
    source.assets.push_back({name.substr(name.rfind('/') + 1),
                             engine::AssetKind::Prefab,
                             engine::Bytes(prefab.begin(), prefab.end()),
                             {}});
    auto result = std::make_shared<BundleLoadParam>();
    result->fileType = LoadFileType::BUNDLE;
    result->url = name;
    result->assetbundle = engine::Bundle::openMemory(*engine::BundlePacker::pack(source));
    result->keepTime(1e6);
    // The key is the full name with its folders, not the short asset name, and an entry already
    // under that key is replaced.
    LoadManager::getInstance().asset_map[name] = result;
    return result;
}

void setUp() {
    engine::Log::setEcho(false);
    // Settings of its own: effects are on.
    engine::Application::setStorageFolder(std::filesystem::temp_directory_path() /
                                          "rpgbench-effects");
    // Must come after the storage folder is set, since the reload is what makes the store use that
    // folder.
    engine::KeyValueStore::reload();
    engine::MainLoop::reset();
    // The request does nothing and the flag below is set by hand, so the configuration consists of
    // just the tables put in here.
    QOR_ConfigManager::setPackRequest([](const std::string&, bool) {});
    QOR_ConfigManager::getInstance().inited = true;
    // The path "fx_hit" matches the last part of the bundle name that the effect benchmark caches;
    // change both together.
    QOR_ConfigManager::getInstance().putTable(
        "effect_cfg", engine::Json::parse(R"({"hit": {"path": "fx_hit", "time": 500}})"));
    QOR_ConfigManager::getInstance().putTable("common_cfg", engine::Json::parse(R"({
        "ResidueShadow_color": {"arr": [255, 0, 0, 200]}})"));
    // The parent under which the effect benchmark hangs its entity, looked up there by this name.
    // It is created after the main loop has been reset.
    engine::GameObject::create("Thing");
}

void tearDown() {
    QOR_ResidueShadowManager::reset();
    ThingUtil::reset();
    QOR_SceneRange::reset();
    QOR_EffectManager::reset();
    LoadManager::reset();
    QOR_FrameTimerManager::clear();
    QOR_ConfigManager::reset();
    CommonConfig::reset();
    QOR_ContainerUtil::clearAll();
    PlayerData::reset();
    engine::Shader::reset();
    engine::MainLoop::reset();
    engine::Application::reset();
    // The folder is put back first, so this reload no longer reads the benchmark's own settings.
    engine::KeyValueStore::reload();
    engine::Time::useRealClock();
}

// 300 effects collected in one step, each taking 0.2 ms to show (60 ms in all), on the real
// clock: the call stops once the step has used the 25 ms budget. "overrun" is how far past the
// budget the call ended (at most one effect's work, 200 µs), "played" the effects shown.
void BM_PlayCollectedEffect300(benchmark::State& state) {
    setUp();
    engine::Time::useRealClock();
    // Cached before anything plays, so the effect finds its bundle present and no loading enters
    // the measurement.
    cachedBundle("effects/fight/fx_hit");
    auto entity = std::make_shared<BenchEntity>(7, QOR_ContainerUtil::getConainer("Thing"));
    entity->cost = 200e-6;
    double played = 0, worstOverrun = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh manager for each iteration, so the showing list starts empty and its size below
        // counts only this iteration's effects.
        QOR_EffectManager::reset();
        auto& effects = QOR_EffectManager::getInstance();
        for (int i = 0; i < 300; ++i) effects.playActionEffect(entity, "hit", 0, 0, nullptr);
        state.ResumeTiming();
        // Marks the start of the step just before the call. Collecting the 300 effects has already
        // taken place, so it does not use up any of the budget.
        GlobalVar::frameStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        effects.playCollectedEffect();
        // Subtracts the stored float and not a separate start time, so the rounding of that value
        // is part of the figure.
        const double used = engine::Time::realtimeSinceStartup() - GlobalVar::frameStartTime;
        state.PauseTiming();
        // Keeps the largest overrun, and never less than zero: a call that ends at 25.12 ms counts
        // as 0.12 ms, shown as 120, while one that ends early adds nothing.
        worstOverrun = std::max(worstOverrun, used - QOR_EffectManager::kFrameBudget);
        played += static_cast<double>(effects.showingList.size());
        ++steps;
        state.ResumeTiming();
    }
    // An average over the iterations, whereas the overrun is the worst case. At 0.2 ms each, about
    // 125 effects fit into 25 ms, so a value near 300 would mean that the budget did not stop the
    // call.
    state.counters["played"] = played / steps;
    state.counters["overrun_us"] = worstOverrun * 1e6;
    tearDown();
}
BENCHMARK(BM_PlayCollectedEffect300)->Unit(benchmark::kMillisecond)->Iterations(30);

constexpr const char* kController = R"({
    "clips": [{"name": "run", "length": 1, "loop": true}],
    "layers": [{"name": "Base Layer", "default": "run", "states": [{"name": "run", "clip": "run"}]}]})";

// One tick of the after-image step with 5 trails that are not due and 30 fading clones of
// two materials each: the steady cost while entities dash.
void BM_ResidueOnEnterFrame(benchmark::State& state) {
    setUp();
    engine::Time::useManualClock();
    engine::Time::reset();
    engine::Time::advanceManualClock(10);
    // Registered under the name that the shadow manager itself declares, so a lookup by that name
    // finds a shader without any shader bundle.
    engine::Shader::add(std::make_shared<engine::Shader>(QOR_ResidueShadowManager::kOutShader,
                                                         std::map<std::string, std::string>{}));
    auto bodyShader =
        std::make_shared<engine::Shader>("Custom/Body", std::map<std::string, std::string>{});
    auto controller = engine::AnimatorController::fromText(kController, "bench");
    auto bodies = cachedBundle("monster/m1");
    // Bodies for the 5 entities and the 30 clones.
    for (int i = 0; i < 35; ++i) {
        auto* body = engine::GameObject::create("m1");
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (const char* name : {"skin", "cloth"})
            materials.push_back(std::make_shared<engine::Material>(bodyShader, name));
        body->addComponent<engine::MeshRenderer>()->setSharedMaterials(materials);
        body->addComponent<engine::Animator>()->setController(controller);
        // Hands the finished body to the bundle's pool, so that entities and clones can be served
        // with bodies that have real materials and an animator.
        bodies->returnTo("bench", "m1", body);
    }
    QOR_SceneRange::updateViewRange(0, 0);
    std::vector<std::shared_ptr<ThingPlayer>> entities;
    for (std::int64_t id = 1; id <= 5; ++id) {
        auto record = std::make_shared<ThingData>();
        record->roleId = id;
        // Side by side in view, each with its own body.
        record->px = static_cast<float>(id) * 0.1f;
        record->kind = AnKind::MONSTER;
        record->category(std::string("monster"));
        record->srcCid(std::string("m1"));
        record->modelSrc(std::string("m1"));
        entities.push_back(std::make_shared<ThingPlayer>());
        entities.back()->data(record);
        ThingUtil::instance().add(entities.back());
    }
    // Their frame scripts ask for the bodies, which the loader has cached.
    for (int i = 0; i < 3; ++i) {
        QOR_FrameTimerManager::frameHandle();
        LoadManager::getInstance().OnFrame();
    }
    for (const auto& entity : entities) {
        // Marks the run as failed but does not return: the timed loop is then skipped and the
        // teardown at the end still takes place.
        if (!entity->avatar()) state.SkipWithError("an entity has no body");
    }
    auto& shadows = QOR_ResidueShadowManager::getInstance();
    // With an interval of 0 a trail is due on every tick, so the six ticks below leave 5 x 6 = 30
    // clones.
    for (std::int64_t id = 1; id <= 5; ++id) shadows.addResidueShadow(id, 0);
    for (int i = 0; i < 6; ++i) {
        engine::Time::advanceManualClock(0.001);
        shadows.onEnterFrame();
    }
    // Sets the same five trails to a huge interval, so that no further clone comes due. This must
    // follow the six ticks, or the clones would not exist yet.
    for (std::int64_t id = 1; id <= 5; ++id) shadows.addResidueShadow(id, 1e6);
    // The clock is not advanced here, so each pass sees the same moment and the clones do not fade
    // away during the measurement.
    for (auto _ : state) shadows.onEnterFrame();
    // Read after the loop, so the two counters show whether the steady state of 30 clones and 5
    // trails has held.
    state.counters["clones"] = static_cast<double>(shadows.list.size());
    state.counters["trails"] = static_cast<double>(shadows.dic.size());
    tearDown();
}
BENCHMARK(BM_ResidueOnEnterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
