/*
 * Measures how fast the module reader loads assemblies of three sizes, with and without symbols,
 * against a bare parser that only splits method bodies into instructions. The files are read from
 * disk once per size and cached, so the timed loops work on bytes in memory. All three benchmarks
 * report instructions as items, which makes their throughput comparable, and the gap to the
 * reference shows what the full object model costs.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlModule.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/metadata/MetadataHeaps.h"
#include "interp/metadata/MetadataTables.h"
#include "interp/metadata/PeImage.h"
#include "interp/metadata/SymbolReaderProvider.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Assembly {
    std::vector<uint8_t> image, symbols;
};

// The generated assemblies of 3, 30 and 300 classes, read once.
const Assembly& assembly(int classes) {
    // The cache lasts for the whole process. References into a std::map stay valid when other
    // sizes are added, so callers may keep the one they get.
    static std::map<int, Assembly> loaded;
    Assembly& found = loaded[classes];
    if (found.image.empty()) {
        // For 30 classes this reads Bench30.dll and Bench30.dll.mdb.
        std::string path = RPG_IL_BENCH_DIR "/Bench" + std::to_string(classes) + ".dll";
        found = {readFile(path), readFile(path + ".mdb")};
    }
    return found;
}

// Loading decodes every body; walking them keeps the work observable.
size_t countInstructions(const IlModule& module) {
    size_t count = 0;
    for (const IlTypeDef* type : module.allTypes())
        for (const IlMethodDef* method : type->methods())
            if (method->body()) count += method->body()->instructions().size();
    return count;
}

// The reference: the same bodies found through the table index and their instructions decoded
// into one flat list of (offset, code, raw operand), without resolving anything.
struct FlatInstruction {
    // Counted from the first code byte, not from the method header, and taken before any prefix
    // byte.
    uint32_t offset;
    CodeEx code;
    uint64_t operand;
};

size_t minimalParse(const std::vector<uint8_t>& image, std::vector<FlatInstruction>& out) {
    // Clearing keeps the capacity, so later iterations reuse the buffer and do not measure its
    // growth.
    out.clear();
    PeImage pe(image);
    MetadataHeaps heaps(pe.metadata());
    MetadataTables tables(heaps.tableStream());
    // Metadata rows count from 1. Column 0 of a method row is the address of its body, and 0 there
    // means it has none, as with abstract methods.
    for (uint32_t row = 1; row <= tables.rows(MetadataTables::MethodDef); ++row) {
        uint32_t rva = tables.cell(MetadataTables::MethodDef, row, 0);
        if (rva == 0) continue;
        std::span<const uint8_t> body = pe.sliceToSectionEnd(rva, "body");
        // Low bits equal to 2 mark the tiny format: a one-byte header with the code size in the
        // upper six bits, so 0x16 means 5 bytes of code. Otherwise the upper half of the second
        // byte gives the header length in 4-byte units, so 3 means 12 bytes, and the code size is
        // the little-endian number in bytes 4 to 7.
        size_t header = (body[0] & 3) == 2 ? 1 : (body[1] >> 4) * 4u;
        size_t size = header == 1 ? body[0] >> 2
                                  : body[4] | body[5] << 8 | body[6] << 16 | size_t{body[7]} << 24;
        // Cutting the span to the code size keeps the loop from decoding exception tables or the
        // next body.
        std::span<const uint8_t> code = body.subspan(header, size);
        for (size_t at = 0; at < code.size();) {
            auto offset = static_cast<uint32_t>(at);
            uint8_t byte = code[at++];
            const IlOpCodes::Info* info =
                byte == 0xFE ? IlOpCodes::twoByte(code[at++]) : IlOpCodes::oneByte(byte);
            size_t length = IlOpCodes::operandSize(info->operand);
            uint64_t operand = 0;
            // Little-endian and without sign extension: the bytes 34 12 become 0x1234.
            for (size_t i = 0; i < length && i < 8; ++i) operand |= uint64_t{code[at + i]} << 8 * i;
            // A switch operand is a count followed by that many 4-byte targets. A count of 3 takes
            // 4 + 12 = 16 bytes; the targets are skipped and only the count is stored.
            if (info->operand == IlOpCodes::Operand::Switch) length += 4 * operand;
            at += length;
            out.push_back({offset, info->code, operand});
        }
    }
    return out.size();
}

// Items are instructions, so instructions per second show at every size.
void loadAssembly(benchmark::State& state, bool symbols) {
    const Assembly& bench = assembly(static_cast<int>(state.range(0)));
    size_t instructions = 0;
    for (auto _ : state) {
        // The module lives inside the iteration, so its destruction is timed as well.
        auto module = IlModule::read(bench.image);
        if (symbols)
            module->readSymbols(SymbolReaderProvider().getSymbolReader(*module, bench.symbols));
        instructions = countInstructions(*module);
        benchmark::DoNotOptimize(instructions);
    }
    // The count is the same in each iteration, so the last one stands for all.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(instructions));
    state.counters["assembly_kb"] = bench.image.size() / 1024.0;
}

void BM_LoadAndDecodeAllBodies(benchmark::State& state) {
    loadAssembly(state, false);
}
void BM_LoadWithSymbols(benchmark::State& state) {
    loadAssembly(state, true);
}

void BM_LoadReference(benchmark::State& state) {
    const Assembly& bench = assembly(static_cast<int>(state.range(0)));
    std::vector<FlatInstruction> flat;
    size_t instructions = 0;
    for (auto _ : state) {
        instructions = minimalParse(bench.image, flat);
        benchmark::DoNotOptimize(flat.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(instructions));
    state.counters["assembly_kb"] = bench.image.size() / 1024.0;
}

// The argument is the class count that picks the assembly; sharing this list keeps the three
// benchmarks on the same inputs.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_LoadAndDecodeAllBodies)->Apply(sizes);
BENCHMARK(BM_LoadWithSymbols)->Apply(sizes);
BENCHMARK(BM_LoadReference)->Apply(sizes);
