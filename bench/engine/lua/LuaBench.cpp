#include <benchmark/benchmark.h>
#include <luajit-2.1/lua.hpp>

#include <chrono>
#include <memory>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/ClassBuilder.h"

namespace {

struct Counter {
    double total = 0;
    double add(double n) {
        total += n;
        return total;
    }
};

constexpr int kCallsPerRun = 1000;

// The hand-written binding the bound method is measured against: a userdata whose metatable's
// __index table holds one C function reading its arguments directly.
int rawAdd(lua_State* L) {
    auto* counter = *static_cast<Counter**>(luaL_checkudata(L, 1, "RawCounter"));
    lua_pushnumber(L, counter->add(luaL_checknumber(L, 2)));
    return 1;
}

struct Fixture {
    engine::TypeRegistry registry;
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    std::unique_ptr<engine::LuaState> state;
    std::optional<engine::LuaFunction> boundLoop;
    std::optional<engine::LuaFunction> rawLoop;

    Fixture() {
        registry.define<Counter>("Counter", "Bench").method("Add", &Counter::add);
        state = std::make_unique<engine::LuaState>(registry);
        state->binder().bind("Bench.Counter");
        lua_State* L = state->native();
        *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = counter.get();
        luaL_newmetatable(L, "RawCounter");
        lua_newtable(L);
        lua_pushcfunction(L, rawAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "raw");
        state->push(registry.handleOf(counter));
        lua_setglobal(L, "bound");
        state->doString(
            "function boundLoop(n) local o = bound for i = 1, n do o:Add(i) end end\n"
            "function rawLoop(n) local o = raw for i = 1, n do o:Add(i) end end\n"
            "function threeArgs(a, b, c) return a + b + #c end\n"
            "Deep = { Inner = { threeArgs = threeArgs } }");
        boundLoop = state->function("boundLoop");
        rawLoop = state->function("rawLoop");
    }
};

double runLoop(const engine::LuaFunction& loop) {
    std::array<engine::Value, 1> n{engine::Value(kCallsPerRun)};
    auto start = std::chrono::steady_clock::now();
    loop.call(n);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_BoundMethodVsRawFunction(benchmark::State& s) {
    Fixture f;
    double bound = 0, raw = 0;
    for (auto _ : s) {
        bound += runLoop(*f.boundLoop);
        raw += runLoop(*f.rawLoop);
    }
    double calls = static_cast<double>(s.iterations()) * kCallsPerRun;
    s.counters["bound_ns"] = bound / calls;
    s.counters["raw_ns"] = raw / calls;
    s.counters["ratio"] = bound / raw;
}
BENCHMARK(BM_BoundMethodVsRawFunction);

void BM_CallByDottedNameThreeArgs(benchmark::State& s) {
    Fixture f;
    std::array<engine::Value, 3> args{engine::Value(1), engine::Value(2.5), engine::Value("abc")};
    for (auto _ : s) benchmark::DoNotOptimize(f.state->call("Deep.Inner.threeArgs", args));
}
BENCHMARK(BM_CallByDottedNameThreeArgs);

}  // namespace
