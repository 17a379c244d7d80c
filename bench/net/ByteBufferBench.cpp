#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/LittleEndian.h"

namespace {

// A fresh buffer written int by int, as a script packet is built field by field, beside a
// vector that appends the same bytes. Sizes 1x, 10x and 100x; per_int shows the growth.
constexpr int kSmall = 4096;

void perInt(benchmark::State& state, int count) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_int"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The C library hands big blocks back to the system, and pays their page faults again, until it
// has seen a big block freed; a running client is long past that. Both sides start from that
// settled heap, so the figures compare the code and not which side ran first.
void settleHeap(int count) {
    benchmark::DoNotOptimize(std::vector<std::uint8_t>(8 * sizeof(std::int32_t) * count).data());
}

void BM_ByteBufferWriteInts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    settleHeap(count);
    for (auto _ : state) {
        ByteBuffer buffer;
        for (int i = 0; i < count; ++i) buffer.WriteInt(i);
        benchmark::DoNotOptimize(buffer.Bytes().data());
    }
    perInt(state, count);
}

void BM_VectorAppendInts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    settleHeap(count);
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < count; ++i) {
            std::uint8_t image[sizeof(std::int32_t)];
            littleendian::store(image, i);
            bytes.insert(bytes.end(), image, image + sizeof image);
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    perInt(state, count);
}

}  // namespace

BENCHMARK(BM_ByteBufferWriteInts)->Arg(kSmall)->Arg(kSmall * 10)->Arg(kSmall * 100);
BENCHMARK(BM_VectorAppendInts)->Arg(kSmall)->Arg(kSmall * 10)->Arg(kSmall * 100);
