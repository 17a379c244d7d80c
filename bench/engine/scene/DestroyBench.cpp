/*
 * Times the destruction of many root objects in a live scene, and as a reference the release of
 * shared blocks of the same sizes. Both benchmarks build their objects with the timer paused and
 * report time per object through the same counter, so the difference between them is what the
 * engine adds to freeing memory.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"

namespace {

// The allocations of a bare game object: the object, its component list and its transform.
struct PlainObject {
    std::array<std::byte, sizeof(engine::GameObject)> body{};
    std::vector<std::shared_ptr<std::array<std::byte, sizeof(engine::Transform)>>> components;
};

// The rate flag multiplies the count by the iterations and divides by the elapsed time; the invert
// flag turns that into seconds per object. With 1,000 objects and 2 ms an iteration, 500,000 per
// second becomes 2 microseconds each.
void perObject(benchmark::State& state) {
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// N root objects destroyed in one frame, in the order they were made.
static void BM_DestroyRootObjects(benchmark::State& state) {
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
    std::vector<engine::GameObject*> objects;
    for (auto _ : state) {
        state.PauseTiming();
        // These pointers are to objects destroyed in the previous iteration and must not be used
        // again.
        objects.clear();
        for (long i = 0; i < state.range(0); ++i)
            objects.push_back(engine::GameObject::create("Object"));
        state.ResumeTiming();
        for (engine::GameObject* object : objects) engine::Object::destroy(object);
        engine::Time::advanceManualClock(1.0 / 30);
        // Timed together with the destroy calls, so that destruction work left to the frame is
        // counted too.
        engine::MainLoop::runFrame();
    }
    perObject(state);
    engine::MainLoop::reset();
}
BENCHMARK(BM_DestroyRootObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The reference: releasing the same memory.
static void BM_ReleaseTheirMemory(benchmark::State& state) {
    std::vector<std::shared_ptr<PlainObject>> objects;
    for (auto _ : state) {
        state.PauseTiming();
        for (long i = 0; i < state.range(0); ++i) {
            auto object = std::make_shared<PlainObject>();
            object->components.push_back(
                std::make_shared<std::array<std::byte, sizeof(engine::Transform)>>());
            // Moving leaves the vector as sole owner, so the clear below really frees the blocks.
            objects.push_back(std::move(object));
        }
        state.ResumeTiming();
        objects.clear();
    }
    perObject(state);
}
BENCHMARK(BM_ReleaseTheirMemory)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
