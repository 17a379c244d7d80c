/*
 * Measures what the Lua binding layer costs, first for registering everything in a new state and
 * then per call. For the calls, compareWithRaw loads the Lua loops of kLoops into one state and
 * times a loop over a bound method against a loop over a hand-written C function that does the
 * same work. The difference between the two is the overhead of the binder, including the name
 * lookups its scripts make.
 */
#include <benchmark/benchmark.h>
#include <luajit-2.1/lua.hpp>

#include <array>
#include <chrono>

#include "core/GlobalVar.h"
#include "core/TimeManager.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "script/LuaBinder.h"

namespace {

// Large enough that the two clock reads and the single call into Lua around each loop hardly weigh
// on the time per call.
constexpr int kCallsPerRun = 100000;

// The same work as the bound TimeManager:NowUtcTime and GlobalVar.getSocketTime, written by
// hand against the C API.
int rawNowUtcTime(lua_State* L) {
    // The return value tells Lua how many results were pushed on the stack.
    lua_pushnumber(L, static_cast<lua_Number>(TimeManager::Instance().NowUtcTime()));
    return 1;
}

int rawSocketTime(lua_State* L) {
    lua_pushnumber(L, GlobalVar::getSocketTime());
    return 1;
}

// The raw loops keep their function in a local, while the bound ones look up the method by name on
// each pass. Those lookups are therefore part of the measured ratio.
constexpr const char* kLoops = R"(
function boundLoop(n)
    local tm = TimeManager.Instance
    local sum = 0
    for i = 1, n do sum = sum + tm:NowUtcTime() end
    return sum
end
function staticLoop(n)
    local sum = 0
    for i = 1, n do sum = sum + GlobalVar.getSocketTime() end
    return sum
end
function rawLoop(n)
    local now = rawNowUtcTime
    local sum = 0
    for i = 1, n do sum = sum + now() end
    return sum
end
function rawStaticLoop(n)
    local socketTime = rawSocketTime
    local sum = 0
    for i = 1, n do sum = sum + socketTime() end
    return sum
end
)";

// Registration of every eager class, callback factory and preload entry into a new state.
void BM_EagerRegistration(benchmark::State& s) {
    engine::Log::setEcho(false);
    for (auto _ : s) {
        // Creating the state and closing it both fall into paused stretches, so only Bind is
        // timed. The explicit close matters, because the destructor runs after timing has resumed.
        s.PauseTiming();
        engine::LuaState state;
        s.ResumeTiming();
        LuaBinder::Bind(state.binder());
        s.PauseTiming();
        state.close();
        s.ResumeTiming();
    }
}
BENCHMARK(BM_EagerRegistration)->Unit(benchmark::kMicrosecond);

double runLoop(engine::LuaState& state, const char* name) {
    std::array<engine::Value, 1> n{engine::Value(kCallsPerRun)};
    auto start = std::chrono::steady_clock::now();
    state.call(name, n);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// The bound loop and the hand-written one alternate in the same run, under the same load.
void compareWithRaw(benchmark::State& s, const char* loop, const char* rawLoop) {
    engine::Log::setEcho(false);
    engine::LuaState state;
    LuaBinder::Bind(state.binder());
    // The loops find these functions as globals when they run, so they must be registered before
    // the first runLoop.
    lua_register(state.native(), "rawNowUtcTime", rawNowUtcTime);
    lua_register(state.native(), "rawSocketTime", rawSocketTime);
    state.doString(kLoops);
    double bound = 0, raw = 0;
    for (auto _ : s) {
        // The benchmark's own time covers both loops together; only the counters below tell them
        // apart.
        bound += runLoop(state, loop);
        raw += runLoop(state, rawLoop);
    }
    // With 50 iterations there are 5,000,000 calls of each kind, so a total of 250 ms comes to 50
    // ns per call. A ratio of 2 means that the bound call takes twice as long.
    double calls = static_cast<double>(s.iterations()) * kCallsPerRun;
    s.counters["bound_ns"] = bound / calls;
    s.counters["raw_ns"] = raw / calls;
    s.counters["ratio"] = bound / raw;
}

void BM_BoundInstanceMethodVsRawFunction(benchmark::State& s) {
    compareWithRaw(s, "boundLoop", "rawLoop");
}
BENCHMARK(BM_BoundInstanceMethodVsRawFunction);

void BM_BoundStaticMethodVsRawFunction(benchmark::State& s) {
    compareWithRaw(s, "staticLoop", "rawStaticLoop");
}
BENCHMARK(BM_BoundStaticMethodVsRawFunction);

}  // namespace
