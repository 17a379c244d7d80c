#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/AllocationCounter.h"
#include "interp/runtime/MyCalcStack.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

constexpr int64_t adds = 10'000'000;

// One "local = local + 1" as the handlers run it: copy the local onto the stack, push a
// constant, pop both, add in place, push the sum and store it back into the local's box.
void addInPlace(MyCalcStack& stack, MySlotVar& locals) {
    stack.Push(locals[0].box()->Clone());
    auto one = ValueOnStack::MakeVBox(NumberType::INT32);
    one->v32 = 1;
    stack.Push(std::move(one));
    HostObject right = stack.Pop();
    HostObject left = stack.Pop();
    left.box()->Add(*right.box());
    stack.Push(*left.boxPointer());
    locals.Store(0, stack.Pop());
}

void InPlaceAdds(benchmark::State& state) {
    MyCalcStack stack;
    MySlotVar locals;
    locals.Add(ValueOnStack::MakeVBox(NumberType::INT32));
    for (int i = 0; i < 1000; ++i) addInPlace(stack, locals);  // warms the pool
    uint64_t created = ValueOnStack::poolCounters().created;
    long heap = 0;
    for (auto _ : state) {
        long before = allocations.load();
        auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < adds; ++i) addInPlace(stack, locals);
        std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        heap += allocations.load() - before;
        state.SetIterationTime(spent.count() / 1e9);
        state.counters["ns_per_add"] = spent.count() / adds;
    }
    benchmark::DoNotOptimize(locals[0].box()->v32);
    state.counters["boxes_created"] =
        static_cast<double>(ValueOnStack::poolCounters().created - created);
    state.counters["heap_allocations"] = static_cast<double>(heap);
    state.SetItemsProcessed(state.iterations() * adds);
}
BENCHMARK(InPlaceAdds)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
