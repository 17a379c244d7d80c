#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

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

// The reference: objects of a component's size with one virtual call each.
struct PlainObject {
    virtual ~PlainObject() = default;
    virtual void update() {}
    std::array<std::byte, sizeof(EmptyUpdate) - sizeof(void*)> body{};
};

struct PlainUpdate : PlainObject {
    void update() override {}
};

void perObject(benchmark::State& state, long objects) {
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(objects),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// One frame at 30 frames per second (one or two fixed steps of 0.02 s) over ten objects with an
// Update for each one with a FixedUpdate.
static void BM_Frame(benchmark::State& state) {
    long objects = state.range(0);
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
    for (long i = 0; i < objects; ++i) {
        engine::GameObject* object = engine::GameObject::create("o");
        if (i % 11 == 10) {
            object->addComponent<FixedStep>();
        } else {
            object->addComponent<EmptyUpdate>();
        }
    }
    for (auto _ : state) {
        engine::Time::advanceManualClock(1.0 / 30);
        engine::MainLoop::runFrame();
    }
    perObject(state, objects);
    engine::MainLoop::reset();
}
BENCHMARK(BM_Frame)->Arg(1100)->Arg(11000)->Arg(110000)->Unit(benchmark::kMicrosecond);

// The same number of objects, each given one plain virtual call.
static void BM_PlainVirtualCalls(benchmark::State& state) {
    long objects = state.range(0);
    std::vector<std::unique_ptr<PlainObject>> plain;
    for (long i = 0; i < objects; ++i) {
        plain.push_back(i % 11 == 10 ? std::make_unique<PlainObject>()
                                     : std::make_unique<PlainUpdate>());
    }
    for (auto _ : state) {
        for (auto& object : plain) object->update();
    }
    perObject(state, objects);
}
BENCHMARK(BM_PlainVirtualCalls)->Arg(1100)->Arg(11000)->Arg(110000)->Unit(benchmark::kMicrosecond);
