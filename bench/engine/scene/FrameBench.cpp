#include <benchmark/benchmark.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"

namespace {

struct EmptyUpdate : engine::Component {
    void Update() override {}
};

struct FixedStep : engine::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

}  // namespace

// One frame at 30 frames per second (one or two fixed steps of 0.02 s) over 10,000 objects with
// an Update and 1,000 with a FixedUpdate.
static void BM_FrameOfElevenThousandObjects(benchmark::State& state) {
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
    for (int i = 0; i < 10000; ++i) engine::GameObject::create("u")->addComponent<EmptyUpdate>();
    for (int i = 0; i < 1000; ++i) engine::GameObject::create("f")->addComponent<FixedStep>();
    for (auto _ : state) {
        engine::Time::advanceManualClock(1.0 / 30);
        engine::MainLoop::runFrame();
    }
    engine::MainLoop::reset();
}
BENCHMARK(BM_FrameOfElevenThousandObjects)->Unit(benchmark::kMicrosecond);
