/*
 * Times reads and writes of integer settings in the engine's key-value store against an unordered
 * map. Both are filled with the same keys and values, and each iteration runs the same thousand
 * read-and-increment pairs on one and then the other, so the ratio is less exposed to changes in
 * machine load. The store works in a temporary folder of its own, which is removed before and
 * after.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/storage/KeyValueStore.h"

namespace {

// Must not exceed the smallest key count, or the stride below becomes 0 and each operation hits
// the first key.
constexpr int kOperations = 1000;

// Together with std::equal_to<>, is_transparent lets find take a string_view without building a
// string. The standard guarantees that a string and a view of the same text hash alike.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

using Reference = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;

std::vector<std::string> keyNames(int count) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) keys.push_back("setting." + std::to_string(i));
    return keys;
}

template <typename Work>
double nanoseconds(Work work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// A store of `keys` settings, read and written at keys spread over all of it, against a hash map
// doing the same in the same iteration.
void BM_KeyValueStoreGetSetVsHashMap(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / "bench_key_value_store";
    std::filesystem::remove_all(folder);
    engine::Application::setStorageFolder(folder);
    // Reloading after the folder is emptied and set keeps settings held from before out of the
    // run.
    engine::KeyValueStore::reload();
    const std::vector<std::string> keys = keyNames(count);
    Reference reference;
    for (int i = 0; i < count; ++i) {
        engine::KeyValueStore::setInt(keys[i], i);
        reference[keys[i]] = i;
    }
    // With 10,000 keys the stride is 10, so keys 0, 10, up to 9,990 are used.
    const int stride = count / kOperations;
    double store = 0, map = 0;
    for (auto _ : state) {
        store += nanoseconds([&] {
            for (int i = 0; i < kOperations; ++i) {
                const std::string& key = keys[i * stride];
                engine::KeyValueStore::setInt(key, engine::KeyValueStore::getInt(key) + 1);
            }
        });
        map += nanoseconds([&] {
            for (int i = 0; i < kOperations; ++i) {
                const std::string& key = keys[i * stride];
                auto found = reference.find(std::string_view(key));
                // The key was inserted during setup, so this second lookup adds nothing; it stands
                // for the write as find stands for the read.
                reference[key] = (found != reference.end() ? found->second : 0) + 1;
            }
        });
    }
    // Each pair counts as two operations, one read and one write.
    const double operations = static_cast<double>(state.iterations()) * kOperations * 2;
    state.counters["store_ns_per_op"] = store / operations;
    state.counters["reference_ns_per_op"] = map / operations;
    state.counters["ratio"] = store / map;
    engine::KeyValueStore::reload();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_KeyValueStoreGetSetVsHashMap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
