/*
 * Compares loading one assembly into a new environment with mono's load of the same file, by time
 * and by heap growth. Our side runs in this process and reads the allocator's figures, while
 * mono's side is a child process whose single output line is parsed. The results go to stdout as a
 * table, and a missing mono answer only leaves its columns out.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/Kestrum_Environment.h"

namespace {

constexpr const char* benchAssembly = RPG_IL_BENCH_DIR "/Bench300.dll";
constexpr int repeats = 5;

std::vector<uint8_t> readAssembly(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes the heap hands out, mapped blocks included.
double heapInUse() {
    // The fields are unsigned; as doubles, a later reading can be subtracted from an earlier one
    // without wrapping.
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

struct Load {
    double ms = 0;
    double grownBytes = 0;
};

// What the environment keeps of one load, and the median time of further loads.
Load ours(const std::vector<uint8_t>& image) {
    engine::TypeRegistry registry;
    Load load;
    {
        // Read before the environment exists and again while it is still alive, so the difference
        // covers the environment itself and what the module keeps. The scope then frees it before
        // the timed loads start.
        double before = heapInUse();
        Kestrum_Environment env(nullptr, registry);
        env.LoadModule(image);
        load.grownBytes = heapInUse() - before;
    }
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        // The inner scope closes before the clock is read again, so each time covers building the
        // environment, loading, listing the types and destroying it all.
        auto start = std::chrono::steady_clock::now();
        {
            Kestrum_Environment env(nullptr, registry);
            env.LoadModule(image);
            benchmark::DoNotOptimize(env.GetAllTypes().size());
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    // With five sorted times the index is 5 / 2 = 2, the third smallest.
    load.ms = times[times.size() / 2];
    return load;
}

// mono's reflection load of the same assembly: every type, method and body read once.
std::optional<Load> underMono() {
    // The C locale makes mono print a decimal point, which the parsing below expects.
    std::string command = std::string("LC_ALL=C mono ") + RPG_IL_LOAD_RUNNER + " " + benchAssembly +
                          " " + std::to_string(repeats) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    char line[256] = {};
    bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // Closes the pipe and waits for the child, whether or not a line was read.
    pclose(pipe);
    long bodies = 0, grown = 0;
    double ms = 0;
    // All three numbers must parse. A line such as "900 5242880 41.5" gives 5242880 bytes, shown
    // as 5.0 MiB, and 41.5 ms; a shorter line counts as no answer.
    if (!read || std::sscanf(line, "%ld %ld %lf", &bodies, &grown, &ms) != 3) return std::nullopt;
    return Load{ms, static_cast<double>(grown)};
}

// Loading the 300-class assembly into a fresh environment beside mono's reflection load: the
// time and what the process grows by.
void LoadVersusMono(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> image = readAssembly(benchAssembly);
        Load our = ours(image);
        std::optional<Load> mono = underMono();
        if (!mono) std::printf("mono did not answer: only our load is measured\n");
        std::printf("%-34s %10s %10s %9s\n", "300-class assembly load", "ours", "mono",
                    "ours/mono");
        constexpr double mib = 1024.0 * 1024.0;
        std::printf("%-34s %10.1f", "time, ms", our.ms);
        mono ? std::printf(" %10.1f %9.2f\n", mono->ms, our.ms / mono->ms) : std::printf("\n");
        std::printf("%-34s %10.1f", "memory kept, MiB", our.grownBytes / mib);
        mono ? std::printf(" %10.1f %9.2f\n", mono->grownBytes / mib,
                           our.grownBytes / mono->grownBytes)
             : std::printf("\n");
    }
}
// One iteration is enough because the body repeats the loads itself, and more would print the
// table again.
BENCHMARK(LoadVersusMono)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
