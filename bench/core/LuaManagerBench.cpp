#include <benchmark/benchmark.h>

#include <chrono>

#include "core/LuaManager.h"
#include "core/LuaState.h"
#include "core/MsgUtil.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"

namespace {

constexpr int kCalls = 100000;
constexpr double kFixedStep = 0.02;

const char* const kCore = R"lua(
function preload() end
function initModule() end
function noop(a, b, c) end
local seen = 0
function CS2LuaEvent(name, a, b, c, d) seen = seen + 1 end
)lua";

// A started script host on the object "Main", its script pack already in memory.
class Host {
  public:
    Host() {
        engine::Log::setEcho(false);
        engine::MainLoop::reset();
        engine::GameObject::create("Main");
        MsgUtil::reset();
        LuaManager::reset();
        LuaState::m_luafiles = LuaState::Files{{"core.lua", kCore}};
        LuaManager& host = LuaManager::instance();
        host.luaLoadedState = 2;
        while (host.luaLoadedState != 7) host.onDoingLua();
    }
    ~Host() {
        LuaManager::reset();
        LuaState::reset();
        MsgUtil::reset();
        engine::MainLoop::reset();
    }
};

// The share of one fixed step (0.02 s) that one iteration takes, and how many of the measured
// units fit in a step.
void againstFixedStep(benchmark::State& state, std::chrono::steady_clock::duration spent,
                      double unitsPerIteration) {
    const double perIteration =
        std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["share_of_step"] = perIteration / kFixedStep;
    state.counters["per_step"] = kFixedStep / perIteration * unitsPerIteration;
}

// 100,000 calls by name of a script function that does nothing, with three arguments.
void BM_PlayLuaByName(benchmark::State& state) {
    Host host;
    LuaManager& lua = LuaManager::instance();
    const engine::Value::Array args = {1, 2.5, "three"};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(lua.playLua("", "noop", args));
    }
    againstFixedStep(state, std::chrono::steady_clock::now() - start, kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlayLuaByName)->Unit(benchmark::kMillisecond);

// One event of four values handed to the scripts' event function.
void BM_DispatchToLua(benchmark::State& state) {
    Host host;
    const engine::Value::Array event = {"PLAYER_ON_HP_CHANGE", 1001, 250, 1200, true};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) MsgUtil::dispatchToLua(event);
    againstFixedStep(state, std::chrono::steady_clock::now() - start, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchToLua);

}  // namespace
