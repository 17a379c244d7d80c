/*
 * Times one step of three motion systems: tweens, animators and spring bones. Each benchmark
 * starts with freshEngine, builds its objects outside the timed loop and resets the main loop at
 * the end. Inside the loop the systems are stepped directly instead of through a main loop frame,
 * so other per-frame work stays out of the figures. Tweens take their time from the manual clock,
 * while animators and springs are handed a thirtieth of a second as an argument.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/motion/Animator.h"
#include "engine/motion/SpringBone.h"
#include "engine/motion/Tweens.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace {

// Clears the objects and tweens an earlier benchmark in the same process may have left, and puts
// time under the manual clock, so that a step's length does not depend on how fast the machine
// runs.
void freshEngine() {
    engine::Log::setMainThread();
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    engine::Tweens::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
}

// The clock moves first, so that the frame begun after it covers the new thirtieth of a second.
void nextFrame() {
    engine::Time::advanceManualClock(1.0 / 30);
    engine::Time::beginFrame();
}

// Two looping clips, with the integer "action" choosing between them: 1 leads from idle to walk, 0
// from walk to idle. The idle clip also raises an event halfway through its one second, so playing
// it includes event dispatch.
const char* kMachine = R"({
  "parameters": [{"name": "action", "type": "int"}],
  "clips": [{"name": "idle", "length": 1.0, "loop": true,
             "events": [{"time": 0.5, "function": "OnBeat"}]},
            {"name": "walk", "length": 0.8, "loop": true}],
  "layers": [{"name": "Base Layer", "default": "idle",
              "states": [{"name": "idle", "clip": "idle"}, {"name": "walk", "clip": "walk"}],
              "transitions": [
                {"from": "idle", "to": "walk", "conditions": [{"parameter": "action", "mode": "equals", "value": 1}]},
                {"from": "walk", "to": "idle", "conditions": [{"parameter": "action", "mode": "equals", "value": 0}]}]}]
})";

// Receives the idle clip's event. The operation's name must match the "function" in kMachine; the
// handler is empty, so what is measured is the dispatch and not the work done in response.
class Beat : public engine::Component {
  public:
    Beat() {
        registerOperation("OnBeat", [] {});
    }
};

}  // namespace

// 5,000 running tweens of five kinds, one frame of all of them.
static void BM_StepTweens(benchmark::State& state) {
    freshEngine();
    auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* t = engine::GameObject::create("t")->transform();
        // Deals the five kinds out evenly: 5,000 objects give 1,000 tweens of each, interleaved in
        // order of creation.
        switch (i % 5) {
            case 0:
                // Two seconds are just 60 steps of a thirtieth, far fewer than a benchmark may
                // run; the loop count of -1, used in all five cases, keeps the tweens going.
                engine::Tweens::localMove(t, {5, 0, 0}, 2).setLoops(-1, engine::LoopType::Yoyo);
                break;
            case 1:
                engine::Tweens::scale(t, {2, 2, 2}, 2).setLoops(-1);
                break;
            case 2:
                engine::Tweens::localRotate(t, {0, 90, 0}, 2).setLoops(-1);
                break;
            case 3:
                engine::Tweens::shakePosition(t, 2, {1, 1, 0}).setLoops(-1);
                break;
            default:
                engine::Tweens::punchScale(t, {0.5f, 0.5f, 0}, 2).setLoops(-1);
                break;
        }
    }
    for (auto _ : state) {
        nextFrame();
        engine::Tweens::step();
    }
    // Read before the reset below, which clears the tweens. A value under the requested count
    // would show that some had ended during the run.
    state.counters["tweens"] = static_cast<double>(engine::Tweens::activeCount());
    engine::Tweens::reset();
    engine::MainLoop::reset();
}
BENCHMARK(BM_StepTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

// 1,000 animators, one frame each; a tenth change state every frame.
static void BM_UpdateAnimators(benchmark::State& state) {
    freshEngine();
    auto controller = engine::AnimatorController::fromText(kMachine, "bench");
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* object = engine::GameObject::create("a");
        object->addComponent<Beat>();
        auto* animator = object->addComponent<engine::Animator>();
        animator->setController(controller);
        // Spreads the starting times from 0 to 0.99 s in steps of 0.01, so that the animators do
        // not all reach the clip's event in the same frame.
        animator->advance(0.01f * static_cast<float>(i % 100));
        animators.push_back(animator);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < animators.size(); ++i) {
            if (i % 10 == static_cast<std::size_t>(frame % 10)) {
                animators[i]->setInteger("action", frame % 2);
            }
            animators[i]->advance(1.0f / 30);
        }
    }
    engine::MainLoop::reset();
}
BENCHMARK(BM_UpdateAnimators)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 1,000 spring bones swinging after their bodies move.
static void BM_StepSpringBones(benchmark::State& state) {
    freshEngine();
    std::vector<engine::SpringBone*> springs;
    std::vector<engine::Transform*> bodies;
    for (int i = 0; i < state.range(0); ++i) {
        auto* body = engine::GameObject::create("body")->transform();
        auto* bone = engine::GameObject::create("bone")->transform();
        bone->setParent(body);
        auto* tip = engine::GameObject::create("tip")->transform();
        tip->setParent(bone);
        // The chain is body, bone, tip, with the tip one unit below the bone; it is complete
        // before the spring is added and the first frame runs.
        tip->setLocalPosition({0, -1, 0});
        springs.push_back(bone->gameObject()->addComponent<engine::SpringBone>());
        bodies.push_back(body);
    }
    // Components start with their first frame, so one is run here, outside the timing.
    engine::MainLoop::runFrame();
    float x = 0;
    for (auto _ : state) {
        // Each iteration puts the bodies at a new position, 0.01 further along x, so the springs
        // have a movement to follow. The body is moved before its spring advances, so the spring
        // sees this step's position.
        x += 0.01f;
        for (std::size_t i = 0; i < springs.size(); ++i) {
            bodies[i]->setPosition({x, 0, 0});
            springs[i]->advance(1.0f / 30);
        }
    }
    engine::MainLoop::reset();
}
BENCHMARK(BM_StepSpringBones)->Arg(1000)->Unit(benchmark::kMicrosecond);
