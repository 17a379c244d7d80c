/*
 * Runs whole interpreted methods, from recursion and loops to collections and exceptions, and
 * times one call per iteration. Each benchmark names a method, a size and the expected result as
 * text, and run does the rest: it loads the assembly, makes one checked call, then times repeats
 * of the same call. The boxes_created counter comes from pool counters shared beyond the single
 * run, so it is reported as a difference.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

std::vector<uint8_t> readAssembly(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The members depend on each other in declaration order, registry then environment then context,
// so they must not be reordered.
struct Running {
    explicit Running(const char* assembly) : env(nullptr, registry), context(env) {
        env.LoadModule(readAssembly(assembly));
    }
    std::shared_ptr<IMethod> method(const std::string& type, const std::string& name) {
        // Takes the first method of that name; an empty result would make front() invalid, so the
        // name must exist.
        return env.GetType(type)->GetMethods(name).front();
    }
    engine::TypeRegistry registry;
    Kestrum_Environment env;
    ThreadContext context;
};

// Compares results as text, so one check serves 32-bit and 64-bit answers alike. A boxed value is
// unwrapped first.
std::string resultText(const HostObject& result) {
    VBox* box = result.box();
    return box ? box->BoxDefine().toText() : result.toText();
}

// One interpreted call per iteration; the box counter shows what the pool had to allocate
// once warm, and a wrong answer stops the run.
void run(benchmark::State& state, const char* assembly, const char* type, const char* name,
         int32_t size, const char* expected) {
    Running running(assembly);
    std::shared_ptr<IMethod> method = running.method(type, name);
    std::vector<HostObject> args{size};
    // Prepares the body and warms the pool.
    std::string first = resultText(method->Invoke(&running.context, nullptr, args));
    // Returning here means no timing is reported for a wrong answer.
    if (first != expected) return state.SkipWithError(("wrong result " + first).c_str());
    // Read after the first call so that its allocations are left out. The difference covers all
    // iterations together and is not divided by their number.
    uint64_t created = ValueOnStack::poolCounters().created;
    for (auto _ : state) benchmark::DoNotOptimize(method->Invoke(&running.context, nullptr, args));
    state.counters["boxes_created"] =
        static_cast<double>(ValueOnStack::poolCounters().created - created);
}

void workload(benchmark::State& state, const char* name, int32_t size, const char* expected) {
    run(state, RPG_IL_WORKLOADS, "Workloads.Run", name, size, expected);
}

void RecursiveFib30(benchmark::State& state) {
    workload(state, "Fib", 30, "832040");
}
BENCHMARK(RecursiveFib30)->Unit(benchmark::kMillisecond);

void IntegerLoop1e7(benchmark::State& state) {
    workload(state, "Loop", 10'000'000, "-948360192");
}
BENCHMARK(IntegerLoop1e7)->Unit(benchmark::kMillisecond);

void ArrayFillAndSum1e6(benchmark::State& state) {
    // Equals 3 * (0 + 1 + ... + 999,999), which no longer fits in 32 bits.
    workload(state, "ArrayFillAndSum", 1'000'000, "1499998500000");
}
BENCHMARK(ArrayFillAndSum1e6)->Unit(benchmark::kMillisecond);

void InterfaceCalls1e6(benchmark::State& state) {
    workload(state, "InterfaceCalls", 1'000'000, "9500000");
}
BENCHMARK(InterfaceCalls1e6)->Unit(benchmark::kMillisecond);

void DictionaryInsertAndLookup1e5(benchmark::State& state) {
    workload(state, "Dictionary", 100'000, "408165306");
}
BENCHMARK(DictionaryInsertAndLookup1e5)->Unit(benchmark::kMillisecond);

void StringBuilding1e4(benchmark::State& state) {
    // Matches the length of the numbers 0 to 9,999 with one extra character each: 10 + 180 + 2,700
    // + 36,000 digits plus 10,000.
    workload(state, "StringBuilding", 10'000, "48890");
}
BENCHMARK(StringBuilding1e4)->Unit(benchmark::kMillisecond);

void StructArray1e5(benchmark::State& state) {
    workload(state, "StructArray", 100'000, "3500000");
}
BENCHMARK(StructArray1e5)->Unit(benchmark::kMillisecond);

void CatchInALoop1e4(benchmark::State& state) {
    // Calls run directly because workload fixes another assembly and type.
    run(state, RPG_IL_EXEC, "Exec.Errors", "CatchMany", 10'000, "10000");
}
BENCHMARK(CatchInALoop1e4)->Unit(benchmark::kMillisecond);

}  // namespace
