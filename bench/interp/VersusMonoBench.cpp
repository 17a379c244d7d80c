/*
 * Runs a table of workloads in the interpreter and, when mono is found on the PATH, in mono's
 * interpreter and its JIT as child processes. A single environment and thread context serve all
 * our runs, so the assembly is loaded once. Each workload gives a result text and a time; the
 * texts are compared, the times become ratios, and the logs of the ratios build up the geometric
 * means printed at the end.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define ALLOCATION_COUNTER_SHARED
#include "bench/AllocationCounter.h"
#include "engine/reflect/TypeRegistry.h"
#include "interp/host/HotFixTypes.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"

namespace {

// A workload of Workloads.dll, its size and how many calls or loop iterations it makes, for
// the allocations per unit.
struct Workload {
    // Used three ways: to find the method in our environment, as the runner's argument under mono,
    // and as the name matched by the filter variable.
    const char* method;
    int32_t size;
    // The divisor for the allocation column, which can differ from the size. Fib with size 30
    // makes 2692537 calls, and ArrayFillAndSum passes over its 10^6 elements twice, hence 2e6.
    double units;
    const char* unit;
    const char* label;
};

const Workload workloads[] = {
    {"Fib", 30, 2692537, "call", "recursive fib(30)"},
    {"Loop", 10'000'000, 1e7, "iter", "10^7-iteration integer loop"},
    {"ArrayFillAndSum", 1'000'000, 2e6, "iter", "array fill and sum, 10^6"},
    {"VirtualCalls", 1'000'000, 1e6, "call", "10^6 virtual calls"},
    {"InterfaceCalls", 1'000'000, 1e6, "call", "10^6 interface calls"},
    {"Dictionary", 1'000'000, 3e6, "iter", "Dictionary<int,int>, 10^6"},
    {"ListForeach", 500'000, 1e6, "iter", "List<int> with foreach, 5 x 10^5"},
    {"StringBuilderAppends", 100'000, 2e5, "iter", "StringBuilder, 2 x 10^5 appends"},
    {"StringBuilding", 10'000, 1e4, "iter", "string concatenation, 10^4"},
    {"StructArray", 100'000, 5e5, "iter", "arrays of structs, 10^5 x 5"},
    {"CatchInALoop", 100'000, 1e5, "iter", "try/catch in a loop, 10^5"},
    {"DelegateCalls", 1'000'000, 1e6, "call", "10^6 delegate calls"},
    {"ThreeTypeCalls", 1'000'000, 1e6, "call", "10^6 calls over 3 receiver types"},
    {"StaticFields", 10'000'000, 1e7, "iter", "static field ++, 10^7"},
    {"CallbackCalls", 1'000'000, 1e6, "call", "10^6 calls of a client callback"},
};

struct Measured {
    std::string result;
    double ms = 0;
};

std::vector<uint8_t> readAssembly(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A boxed value is turned into text through its box and anything else directly, so that both can
// be compared with the text mono prints.
std::string resultText(const HostObject& result) {
    VBox* box = result.box();
    return box ? box->BoxDefine().toText() : result.toText();
}

struct Ours {
    // With the client's types, which the callback workload's delegate type is one of.
    Ours() : env(nullptr, engine::TypeRegistry::global()), context(env) {
        HotFixTypes::declared();
        env.LoadModule(readAssembly(RPG_IL_WORKLOADS));
    }

    // One timed run after a small one that prepares the bodies; allocations counted in it.
    Measured run(const Workload& workload, long& allocated) {
        std::shared_ptr<IMethod> method =
            env.GetType("Workloads.Run")->GetMethods(workload.method).front();
        // The braces make a vector of one argument, not a vector of that length. The warm-up size
        // is a hundredth of the real one but at least 1: Loop gets 100000, while Fib gets 1
        // because 30 / 100 is 0.
        std::vector<HostObject> small{std::max(1, workload.size / 100)};
        method->Invoke(&context, nullptr, small);
        std::vector<HostObject> args{workload.size};
        // The counter is read just outside the two clock readings, and the result is turned into
        // text only later, so that conversion adds neither time nor allocations.
        long before = allocations.load();
        auto start = std::chrono::steady_clock::now();
        HostObject result = method->Invoke(&context, nullptr, args);
        auto end = std::chrono::steady_clock::now();
        allocated = allocations.load() - before;
        return {resultText(result), std::chrono::duration<double, std::milli>(end - start).count()};
    }

    // Declared before the context, which is built from it and must be destroyed first.
    Kestrum_Environment env;
    ThreadContext context;
};

std::optional<std::string> monoPath() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin";
    // Walks the folders between colons. For "/usr/local/bin:/usr/bin" the first folder ends at 14
    // and the next starts at 15; that one ends at the text's length, 23, so the position becomes
    // 24 and the loop stops. An empty folder gives the relative path "mono".
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        std::filesystem::path candidate =
            std::filesystem::path(folders.substr(at, end - at)) / "mono";
        if (std::filesystem::exists(candidate)) return candidate.string();
        at = end + 1;
    }
    return std::nullopt;
}

// The median of five runs under mono, or nothing when it did not answer.
std::optional<Measured> underMono(const std::string& mono, const char* flags,
                                  const Workload& workload) {
    // The 5 is the number of runs. Empty flags leave mono in its default mode, which the table
    // reports as the JIT.
    std::string command = "LC_ALL=C " + mono + " " + flags + " " RPG_IL_WORKLOAD_RUNNER " " +
                          workload.method + " " + std::to_string(workload.size) + " 5 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    char line[256] = {};
    bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!read) return std::nullopt;
    std::string text(line);
    // Splits the line at its first space: "832040 95.5" gives the result 832040 and 95.5 ms. The
    // result text must therefore hold no space itself, and a line without one counts as no answer.
    std::size_t space = text.find(' ');
    if (space == std::string::npos) return std::nullopt;
    return Measured{text.substr(0, space), std::strtod(text.c_str() + space + 1, nullptr)};
}

// Every workload in our interpreter beside mono's interpreter and JIT: milliseconds, the
// ratios, their geometric means and our heap allocations per call or iteration.
void printTable() {
    std::optional<std::string> mono = monoPath();
    if (!mono) std::printf("mono is not installed: only our interpreter is timed\n");
    std::printf("%-34s %10s %10s %10s %9s %9s %12s\n", "workload", "ours ms", "mono-i ms",
                "mono ms", "ours/i", "ours/jit", "allocs/unit");
    Ours ours;
    // Sums of the logs of the ratios. Ratios of 2 and 8 add up to ln 16; halved, that is ln 4, so
    // the mean is 4.
    double logInterp = 0, logJit = 0;
    int compared = 0;
    // VERSUS_MONO_ONLY=Loop,Fib times only the named workloads.
    const char* only = std::getenv("VERSUS_MONO_ONLY");
    for (const Workload& workload : workloads) {
        // Commas around both the list and the name make only whole names match: without them, a
        // list holding CatchInALoop would also select Loop. The list must have no spaces, as
        // "Loop, Fib" selects just Loop.
        if (only &&
            (std::string(",") + only + ",").find(std::string(",") + workload.method + ",") ==
                std::string::npos)
            continue;
        long allocated = 0;
        Measured our = ours.run(workload, allocated);
        std::optional<Measured> interp, jit;
        if (mono) {
            interp = underMono(*mono, "--interpreter", workload);
            jit = underMono(*mono, "", workload);
        }
        // A differing answer is only reported; the workload keeps its row and still counts towards
        // the means.
        for (const std::optional<Measured>& other : {interp, jit})
            if (other && other->result != our.result)
                std::printf("%s: ours answers %s, mono %s\n", workload.method, our.result.c_str(),
                            other->result.c_str());
        std::printf("%-34s %10.1f", workload.label, our.ms);
        // A dash of the same width keeps the columns aligned when a mono run gave nothing.
        for (const std::optional<Measured>& other : {interp, jit})
            other ? std::printf(" %10.1f", other->ms) : std::printf(" %10s", "-");
        for (const std::optional<Measured>& other : {interp, jit})
            other ? std::printf(" %9.2f", our.ms / other->ms) : std::printf(" %9s", "-");
        std::printf(" %7.2f/%s\n", static_cast<double>(allocated) / workload.units, workload.unit);
        // A workload counts only when both mono runs answered, so the two means cover the same set
        // and share one divisor.
        if (interp && jit) {
            logInterp += std::log(our.ms / interp->ms);
            logJit += std::log(our.ms / jit->ms);
            ++compared;
        }
    }
    // Nothing compared means no mean, which also avoids dividing by zero.
    if (compared)
        std::printf("geometric mean over %d workloads: ours/interpreter %.2f, ours/JIT %.2f\n",
                    compared, std::exp(logInterp / compared), std::exp(logJit / compared));
}

void VersusMono(benchmark::State& state) {
    for (auto _ : state) printTable();
}
// Each iteration prints the whole table, so just one is run.
BENCHMARK(VersusMono)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
