/*
 * Measures what a repeated, unchanged action request costs across many animator controls. Each
 * control is built over its own body object and entity, and all bodies share one controller parsed
 * from the text below. One round of requests before the timed loop brings the controls to the
 * action, and the loop then sends the same request again while adding up the growth of bodyWrites.
 * The counter therefore shows whether the repeats were really filtered out.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "engine/motion/Animator.h"
#include "engine/motion/AnimatorController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/core/QOR_AnimatorControl.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/MonsterData.h"

namespace {

// One looping state without transitions is enough, since only the path of the request is measured.
constexpr const char* kController = R"({
    "parameters": [{"name": "action", "type": "int", "default": 0}],
    "clips": [{"name": "stand", "length": 1, "loop": true}],
    "layers": [{"name": "Base Layer", "default": "stand",
                "states": [{"name": "stand", "clip": "stand"}]}]})";

// 500 entities on horseback ask for their current action every tick, as the walkers do: after
// the first request nothing more reaches the state machines.
void BM_RequestCurrentActionEveryTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto controller = engine::AnimatorController::fromText(kController, "bench");
    std::vector<std::shared_ptr<AnimalPlayer>> things;
    std::vector<std::unique_ptr<QOR_AnimatorControl>> controls;
    for (int i = 0; i < count; ++i) {
        auto thing = std::make_shared<AnimalPlayer>();
        thing->setRideState(RideState::Mount);
        auto* body = engine::GameObject::create("body");
        body->addComponent<engine::Animator>()->setController(controller);
        // The control receives a reference to the entity. Moving the shared pointer into the
        // vector afterwards leaves the entity itself at the same address.
        controls.push_back(std::make_unique<QOR_AnimatorControl>(body, *thing));
        things.push_back(std::move(thing));
    }
    for (auto& control : controls) control->SetAction(1, 2, false, false);
    // Summed over all controls and all iterations, not per tick. It stays 0 as long as repeated
    // requests write nothing.
    std::int64_t writesAfterFirst = 0;
    for (auto _ : state) {
        for (auto& control : controls) {
            const std::int64_t before = control->bodyWrites;
            control->SetAction(1, 2, false, false);
            writesAfterFirst += control->bodyWrites - before;
        }
    }
    state.counters["entities"] = count;
    state.counters["writesAfterFirst"] = static_cast<double>(writesAfterFirst);
    // The controls go before the entities they were built over.
    controls.clear();
    for (auto& thing : things) thing->dispose();
    things.clear();
    engine::MainLoop::reset();
    ThingUtil::reset();
    PlayerData::reset();
    QOR_FrameTimerManager::clear();
}
BENCHMARK(BM_RequestCurrentActionEveryTick)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
