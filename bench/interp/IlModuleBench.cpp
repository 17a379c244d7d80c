#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "interp/IlMethodDef.h"
#include "interp/IlModule.h"
#include "interp/IlTypeDef.h"
#include "interp/SymbolReaderProvider.h"

namespace {

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loading decodes every body; walking them keeps the work observable.
size_t countInstructions(const IlModule& module) {
    size_t count = 0;
    for (const IlTypeDef* type : module.allTypes())
        for (const IlMethodDef* method : type->methods())
            if (method->body()) count += method->body()->instructions().size();
    return count;
}

void loadAssembly(benchmark::State& state, bool symbols) {
    static const std::vector<uint8_t> image = readFile(RPG_IL_BENCH);
    static const std::vector<uint8_t> mdb = readFile(RPG_IL_BENCH_SYMBOLS);
    size_t instructions = 0;
    for (auto _ : state) {
        auto module = IlModule::read(image);
        if (symbols) module->readSymbols(SymbolReaderProvider().getSymbolReader(*module, mdb));
        instructions = countInstructions(*module);
        benchmark::DoNotOptimize(instructions);
    }
    state.counters["assembly_kb"] = image.size() / 1024.0;
    state.counters["instructions"] = static_cast<double>(instructions);
}

void BM_LoadAndDecodeAllBodies(benchmark::State& state) {
    loadAssembly(state, false);
}
void BM_LoadWithSymbols(benchmark::State& state) {
    loadAssembly(state, true);
}

}  // namespace

BENCHMARK(BM_LoadAndDecodeAllBodies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithSymbols)->Unit(benchmark::kMillisecond);
