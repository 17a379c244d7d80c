/*
 * Compares string appends, list iteration and dictionary lookups run by the interpreter with the
 * same kinds of loop written in C++. Each interpreted benchmark loads the workload assembly into
 * its own Library before timing starts, then calls one method per iteration. Interpreted and
 * native loops do the same number of operations and report through perOperation, so their per_op
 * counters can be read side by side.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"

// Class-library calls from interpreted code beside the same loop in C++: ns per operation.
namespace {

// Shared by the loops and by perOperation; the per_op figure is right only while both use the same
// count.
constexpr int32_t operations = 10'000;

std::vector<uint8_t> readAssembly(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Member order matters: the environment is built on the registry and the context on the
// environment, and destruction runs the other way round.
struct Library {
    Library() : env(nullptr, registry), context(env) {
        env.LoadModule(readAssembly(RPG_IL_LIBRARY_WORKLOADS));
    }
    // Looks the method up by name on each call, so that lookup is part of the measured time,
    // spread over the 10,000 operations inside. The first method of that name is taken, so the
    // name has to exist and should not be overloaded. A boxed result is unwrapped before it is
    // returned.
    HostObject call(const std::string& name, std::vector<HostObject> args) {
        std::shared_ptr<IMethod> method =
            env.GetType("Workloads.Library")->GetMethods(name).front();
        HostObject result = method->Invoke(&context, nullptr, args);
        VBox* box = result.box();
        return box ? box->BoxDefine() : result;
    }
    engine::TypeRegistry registry;
    Kestrum_Environment env;
    ThreadContext context;
};

// Shown as the time one operation takes ("685ns").
void perOperation(benchmark::State& state) {
    // The rate is operations times iterations over elapsed time, and kInvert turns it into time
    // per operation: an iteration of 6.85 ms gives 6.85 ms / 10,000 = 685 ns.
    state.counters["per_op"] = benchmark::Counter(
        operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void StringBuilderAppends(benchmark::State& state) {
    Library library;
    for (auto _ : state) benchmark::DoNotOptimize(library.call("Appends", {operations}));
    perOperation(state);
}
BENCHMARK(StringBuilderAppends)->Unit(benchmark::kMicrosecond);

void StringAppendsNative(benchmark::State& state) {
    for (auto _ : state) {
        // A new string each time, so its growth from empty is measured too. It ends with 38,890
        // digits and 10,000 commas, 48,890 characters.
        std::u16string text;
        for (int32_t i = 0; i < operations; ++i) {
            for (char c : std::to_string(i)) text += static_cast<char16_t>(c);
            text += u',';
        }
        benchmark::DoNotOptimize(text.size());
    }
    perOperation(state);
}
BENCHMARK(StringAppendsNative)->Unit(benchmark::kMicrosecond);

void ListForeach(benchmark::State& state) {
    Library library;
    // Built once outside the loop, so only the walk over the list is timed.
    HostObject list = library.call("MakeList", {operations});
    for (auto _ : state) benchmark::DoNotOptimize(library.call("Foreach", {list}));
    perOperation(state);
}
BENCHMARK(ListForeach)->Unit(benchmark::kMicrosecond);

void VectorForeachNative(benchmark::State& state) {
    std::vector<int32_t> list(operations);
    for (int32_t i = 0; i < operations; ++i) list[i] = i;
    for (auto _ : state) {
        // Keeping the sum observable stops the compiler from removing the loop.
        int64_t sum = 0;
        for (int32_t v : list) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    perOperation(state);
}
BENCHMARK(VectorForeachNative)->Unit(benchmark::kMicrosecond);

void DictionaryLookups(benchmark::State& state) {
    Library library;
    HostObject map = library.call("MakeDictionary", {operations});
    for (auto _ : state) benchmark::DoNotOptimize(library.call("Lookups", {map, operations}));
    perOperation(state);
}
BENCHMARK(DictionaryLookups)->Unit(benchmark::kMicrosecond);

void MapLookupsNative(benchmark::State& state) {
    std::unordered_map<int32_t, int32_t> map;
    // Filled before timing, with the keys 0 to 9,999 that are looked up later, so each find
    // succeeds.
    for (int32_t i = 0; i < operations; ++i) map[i] = i * 2;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < operations; ++i)
            if (auto it = map.find(i); it != map.end()) sum += it->second;
        benchmark::DoNotOptimize(sum);
    }
    perOperation(state);
}
BENCHMARK(MapLookupsNative)->Unit(benchmark::kMicrosecond);

}  // namespace
