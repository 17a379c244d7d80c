/*
 * Measures two parts of the floating combat numbers: releasing queued texts while a long queue
 * waits, and laying out one number from pooled parts. Both benchmarks begin with setUp, which
 * packs a small atlas in memory and prepares the pools, and end with tearDown, which resets the
 * shared managers so that the next benchmark starts afresh.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/MyUISettings.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "resources/QOR_PoolManager.h"
#include "resources/StringCache.h"
#include "ui/NumberSprite.h"
#include "ui/QOR_TextTweenDelay.h"
#include "ui/QOR_TweenUtil.h"
#include "ui/UICreate.h"

namespace {

// The combat-number atlas with the digits of the damage prefix, and the world's two pools.
void setUp() {
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    engine::Time::reset();
    auto sprites = engine::Json::array();
    // The ten digits and the minus sign below share one 4 by 4 area of the texture; only their
    // names, sh_0 to sh_9 and sh_-, tell them apart.
    for (int d = 0; d < 10; ++d)
        sprites.push_back(
            {{"name", "sh_" + std::to_string(d)}, {"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}});
    sprites.push_back({{"name", "sh_-"}, {"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}});
    engine::BundleSource source;
    source.name = "atlasnew/fightnumber";
    source.assets.push_back({"fightnumber", engine::AssetKind::SpriteAtlas,
                             engine::Texture(4, 4).encodeToPng(), sprites});
    MyUISettings::atalasNewDic["fightnumber"] =
        engine::Bundle::openMemory(*engine::BundlePacker::pack(source));
    QOR_PoolManager::initTypePool<NumberSprite>(150);
    QOR_PoolManager::initTypePool<engine::SpriteRenderer>(400);
    engine::GameObject::create("Thing");
}

void tearDown() {
    QOR_TextTweenDelay::dispose();
    QOR_TweenUtil::dispose();
    QOR_FrameTimerManager::clear();
    QOR_PoolManager::reset();
    QOR_ContainerUtil::clearAll();
    MyUISettings::reset();
    StringCache::reset();
    engine::MainLoop::reset();
    engine::Time::useRealClock();
}

// One release tick of the floating-text queue during a burst of 1,000 damage numbers: two texts
// composed and started. "queue_bytes" is the burst's queue, which has no bound by design.
void BM_TextReleaseTickOfABurst(benchmark::State& state) {
    setUp();
    auto& queue = QOR_TextTweenDelay::getInstance();
    // Tops the queue up to 1,000 entries, adding only what is missing: after a tick that took two,
    // it adds two.
    auto refill = [&] {
        while (queue.delayList.size() < 1000)
            queue.addTextTween(0, 0, {5, 5}, {4, 5}, 1, -123456, 0);
    };
    refill();
    // Counts the queued records alone, 1,000 times the size of one, without memory they may point
    // to.
    const double queueBytes =
        static_cast<double>(queue.delayList.size() * sizeof(QOR_TextTweenData));
    for (auto _ : state) {
        queue.delayTextTween();
        // The refill runs with the timer stopped, so each tick meets a full queue but the cost of
        // adding isn't measured.
        state.PauseTiming();
        refill();
        state.ResumeTiming();
    }
    state.counters["queue_bytes"] = queueBytes;
    state.counters["texts_on_screen"] = static_cast<double>(queue.textEffect.proList.size());
    tearDown();
}
// With the iterations fixed at 300, texts_on_screen is read after the same number of ticks in
// every run.
BENCHMARK(BM_TextReleaseTickOfABurst)->Unit(benchmark::kMicrosecond)->Iterations(300);

// A started row laying out ten digits from the pool and parking them again.
void BM_BuildNumsTenDigits(benchmark::State& state) {
    setUp();
    NumberSprite* row = UICreate::createNumberSprite(nullptr, 0, 0);
    engine::MainLoop::runFrame();
    for (auto _ : state) {
        // The number holds each digit from 0 to 9 once.
        row->reduceNum(0, 1234567890);
        row->buildNums();
        benchmark::DoNotOptimize(row->list.data());
        row->returnPool();
    }
    tearDown();
}
BENCHMARK(BM_BuildNumsTenDigits)->Unit(benchmark::kMicrosecond);

}  // namespace
