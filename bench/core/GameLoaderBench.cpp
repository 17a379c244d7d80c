#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "combat/effects/QOR_EffectManager.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "entities/records/ThingData.h"
#include "resources/LoadManager.h"

namespace {

using Callback = QOR_FrameTimer::OnTick0;

struct Worker {
    double busySeconds = 0;
    void onFrame() {
        if (busySeconds <= 0) return;
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(busySeconds);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    Callback callback() { return Callback::bind(this, &Worker::onFrame); }
};

// An entity whose effects take the worker's time each to show; notes when the last one began.
class BusyEntity : public EffectOwner {
  public:
    ThingData* ownerData() const override { return &record; }
    engine::Vector2 ownerPoint() const override {
        ++shown;
        lastStart = engine::Time::realtimeSinceStartup();
        work.onFrame();
        return {};
    }
    engine::GameObject* ownerBody() const override { return nullptr; }
    engine::GameObject* ownerRoot() const override { return nullptr; }
    std::int32_t ownerDirection() const override { return 0; }

    mutable ThingData record;
    mutable Worker work{1e-3};
    mutable int shown = 0;
    mutable double lastStart = 0;
};

// A loader brought to its running state on the manual clock, its world built.
GameLoader* runningLoader() {
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
    LoadManager::totalErrorSend = 10;
    QOR_ConfigManager::setPackRequest([](const std::string&, bool) {});
    QOR_ConfigManager::getInstance().inited = true;
    auto* loader = engine::GameObject::create("loader")->addComponent<GameLoader>();
    auto step = [] {
        engine::Time::advanceManualClock(GameLoader::kFixedStep);
        engine::MainLoop::runFrame();
    };
    step();
    loader->LoadState(eStartup);
    while (loader->LoadState() != eLoadingRole) step();
    loader->LoadState(eParseRole);
    while (loader->LoadState() != eFinished) step();
    return loader;
}

void tearDown() {
    engine::MainLoop::reset();
    QOR_FrameTimerManager::clear();
    QOR_EffectManager::reset();
    QOR_ConfigManager::reset();
    engine::Time::useRealClock();
}

// The running step at the 0.02 s step over groups of 0, 200 and 2,000 entries that are not due:
// its own cost, the pump's bookkeeping included, callbacks excluded.
void BM_RunningStep(benchmark::State& state) {
    GameLoader* loader = runningLoader();
    std::deque<Worker> workers(static_cast<std::size_t>(state.range(0)));
    auto group = QOR_FrameTimerManager::getInstance("default");
    for (auto& worker : workers) group->add("idle", 1 << 30, 0, worker.callback());
    for (auto _ : state) {
        engine::Time::advanceManualClock(GameLoader::kFixedStep);
        loader->onGameRunning();
    }
    state.counters["entries"] = static_cast<double>(workers.size());
    tearDown();
}
BENCHMARK(BM_RunningStep)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// 2,000 due entries that take 10 µs each (20 ms of timer work) and 100 queued effects of 1 ms
// each, on the real clock: effects start only within 25 ms of the step's stamp.
void BM_EffectBudgetUnderTimerLoad(benchmark::State& state) {
    GameLoader* loader = runningLoader();
    engine::Time::useRealClock();
    std::deque<Worker> workers(2000);
    auto group = QOR_FrameTimerManager::getInstance("default");
    for (auto& worker : workers) {
        worker.busySeconds = 10e-6;
        group->add("busy", 1, 0, worker.callback());
    }
    QOR_ConfigManager::getInstance().putTable("effect_cfg", engine::Json::parse(R"({"hit": {}})"));
    auto entity = std::make_shared<BusyEntity>();
    auto& effects = QOR_EffectManager::getInstance();
    double played = 0, lateStarts = 0, steps = 0;
    for (auto _ : state) {
        entity->shown = 0;
        entity->lastStart = 0;
        for (int i = 0; i < 100; ++i) effects.playActionEffect(entity, "hit", 0, 0, nullptr);
        loader->onGameRunning();
        played += entity->shown;
        if (entity->shown > 0 &&
            entity->lastStart - GlobalVar::frameStartTime > QOR_EffectManager::kFrameBudget)
            ++lateStarts;
        ++steps;
    }
    state.counters["effects/step"] = played / steps;
    state.counters["late starts"] = lateStarts;
    tearDown();
}
BENCHMARK(BM_EffectBudgetUnderTimerLoad)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
