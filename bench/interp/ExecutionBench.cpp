#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/ICLRType.h"
#include "interp/IMethod.h"
#include "interp/Kestrum_Environment.h"
#include "interp/ThreadContext.h"
#include "interp/ValueOnStack.h"

namespace {

std::vector<uint8_t> exec() {
    std::ifstream in(RPG_IL_EXEC, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Running {
    Running() : env(nullptr, registry), context(env) { env.LoadModule(exec()); }
    std::shared_ptr<IMethod> method(const std::string& type, const std::string& name) {
        return env.GetType("Exec." + type)->GetMethods(name).front();
    }
    engine::TypeRegistry registry;
    Kestrum_Environment env;
    ThreadContext context;
};

// One interpreted call per iteration; the box counter shows what the pool had to allocate
// once warm.
void run(benchmark::State& state, const char* type, const char* name, HostObject arg) {
    Running running;
    std::shared_ptr<IMethod> method = running.method(type, name);
    std::vector<HostObject> args{arg};
    method->Invoke(&running.context, nullptr, args);  // prepares the body and warms the pool
    uint64_t created = ValueOnStack::poolCounters().created;
    for (auto _ : state) benchmark::DoNotOptimize(method->Invoke(&running.context, nullptr, args));
    state.counters["boxes_created"] =
        static_cast<double>(ValueOnStack::poolCounters().created - created);
}

void RecursiveFib25(benchmark::State& state) {
    run(state, "Calls", "Fib", int32_t(25));
}
BENCHMARK(RecursiveFib25)->Unit(benchmark::kMillisecond);

void IntegerLoop1e6(benchmark::State& state) {
    run(state, "Calls", "SumTo", int32_t(1'000'000));
}
BENCHMARK(IntegerLoop1e6)->Unit(benchmark::kMillisecond);

void ArrayFillAndSum1e5(benchmark::State& state) {
    run(state, "Data", "ArraySum", int32_t(100'000));
}
BENCHMARK(ArrayFillAndSum1e5)->Unit(benchmark::kMillisecond);

void CatchInALoop1e4(benchmark::State& state) {
    run(state, "Errors", "CatchMany", int32_t(10'000));
}
BENCHMARK(CatchInALoop1e4)->Unit(benchmark::kMillisecond);

}  // namespace
