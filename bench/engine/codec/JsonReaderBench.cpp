#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/codec/JsonReader.h"

namespace {

// One object of `keys` members, in the shape of a large table keyed by id.
std::string objectText(int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) {
        if (i > 0) text += ',';
        text += "\"item" + std::to_string(i * 7919 % 1000003) + "\":" + std::to_string(i);
    }
    return text + "}";
}

template <typename Parse>
double nanoseconds(Parse parse) {
    auto start = std::chrono::steady_clock::now();
    parse();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// The reader against the same library's tree with sorted keys on the same text, timed in turn in
// each iteration so that the ratio holds whatever the machine's load.
void BM_JsonReaderObjectVsSortedTree(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const std::string text = objectText(keys);
    double reader = 0, reference = 0;
    for (auto _ : state) {
        reader += nanoseconds([&] { benchmark::DoNotOptimize(engine::JsonReader::parse(text)); });
        reference += nanoseconds([&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    }
    const double perKey = static_cast<double>(state.iterations()) * keys;
    state.counters["reader_ns_per_key"] = reader / perKey;
    state.counters["reference_ns_per_key"] = reference / perKey;
    state.counters["ratio"] = reader / reference;
}

}  // namespace

BENCHMARK(BM_JsonReaderObjectVsSortedTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
