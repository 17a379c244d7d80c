/*
 * Times decompression through the engine's wrapper and through zlib's own call on the same
 * compressed text, and the MD5 of 64 MB of random bytes. The text is built once and compressed
 * once, each on first use and then kept for the whole process. Both inflate benchmarks report
 * throughput by the uncompressed size, so their figures can be compared directly.
 */
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"

namespace {

// 20 MB of table-like text: compresses about as well as the configuration pack.
const engine::Bytes& plainData() {
    static const engine::Bytes data = [] {
        engine::Bytes out;
        out.reserve(20 << 20);
        // The fixed seed gives the same text in each run, so timings of separate runs compare.
        std::mt19937 random(7);
        while (out.size() < (20u << 20)) {
            std::string row = "{\"id\":" + std::to_string(random() % 100000) + ",\"name\":\"item" +
                              std::to_string(random() % 5000) +
                              "\",\"level\":" + std::to_string(random() % 100) +
                              ",\"desc\":\"text " + std::to_string(random()) + "\"},\n";
            out.insert(out.end(), row.begin(), row.end());
        }
        // The loop ends with the first row that reaches or passes 20 MB; the excess is cut off
        // here.
        out.resize(20 << 20);
        return out;
    }();
    return data;
}

const engine::Bytes& stream() {
    static const engine::Bytes compressed = engine::Zlib::deflate(plainData()).value();
    return compressed;
}

void BM_InflateWrapper(benchmark::State& state) {
    // Builds and compresses the text before the timed loop; otherwise the first iteration would
    // pay for both.
    stream();
    for (auto _ : state) {
        auto out = engine::Zlib::inflate(stream());
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plainData().size()));
}

// zlib itself, told the size in advance: the best a wrapper could do.
void BM_InflateZlibDirect(benchmark::State& state) {
    stream();
    for (auto _ : state) {
        engine::Bytes out(plainData().size());
        // uncompress reads this as the buffer's capacity and overwrites it with the length
        // produced, so it is set anew each time.
        uLongf size = out.size();
        uncompress(out.data(), &size, stream().data(), stream().size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plainData().size()));
}

void BM_Md5_64MB(benchmark::State& state) {
    engine::Bytes data(64 << 20);
    std::mt19937 random(3);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    for (auto _ : state) benchmark::DoNotOptimize(engine::Md5::hex(data));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

}  // namespace

BENCHMARK(BM_InflateWrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlibDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5_64MB)->Unit(benchmark::kMillisecond);
