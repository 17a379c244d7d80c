#include <benchmark/benchmark.h>
#include <luajit-2.1/lua.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/ClassBuilder.h"

// Counts native heap allocations, to show that a bound call makes none.
long nativeAllocations = 0;

[[gnu::noinline]] void* operator new(std::size_t size) {
    ++nativeAllocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

struct Counter {
    double total = 0;
    double add(double n) {
        total += n;
        return total;
    }
    double read() const { return total; }
};

// The same class without fields or properties: its objects find methods in a plain table.
struct PlainCounter : Counter {};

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
    std::shared_ptr<PlainCounter> plainCounter = std::make_shared<PlainCounter>();
    std::unique_ptr<engine::LuaState> state;
    std::optional<engine::LuaFunction> boundLoop;
    std::optional<engine::LuaFunction> plainLoop;
    std::optional<engine::LuaFunction> rawLoop;

    Fixture() {
        registry.define<Counter>("Counter", "Bench")
            .method("Add", &Counter::add)
            .property("Total", &Counter::read);
        registry.define<PlainCounter>("PlainCounter", "Bench").method("Add", &Counter::add);
        state = std::make_unique<engine::LuaState>(registry);
        state->binder().bind("Bench.Counter");
        state->binder().bind("Bench.PlainCounter");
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
        state->push(registry.handleOf(plainCounter));
        lua_setglobal(L, "plain");
        state->doString(
            "function boundLoop(n) local o = bound for i = 1, n do o:Add(i) end end\n"
            "function plainLoop(n) local o = plain for i = 1, n do o:Add(i) end end\n"
            "function rawLoop(n) local o = raw for i = 1, n do o:Add(i) end end\n"
            "function threeArgs(a, b, c) return a + b + #c end\n"
            "Deep = { Inner = { threeArgs = threeArgs } }");
        boundLoop = state->function("boundLoop");
        plainLoop = state->function("plainLoop");
        rawLoop = state->function("rawLoop");
    }
};

double runLoop(const engine::LuaFunction& loop, int calls = kCallsPerRun) {
    std::array<engine::Value, 1> n{engine::Value(calls)};
    auto start = std::chrono::steady_clock::now();
    loop.call(n);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

struct Allocations {
    double native = 0;
    double scriptBytes = 0;
};

// What a run allocates beyond an empty run, per call: native blocks and script heap bytes (with
// the collector stopped, so that nothing is freed in between).
Allocations allocationsPerCall(lua_State* L, const engine::LuaFunction& loop) {
    auto during = [&](int calls) {
        lua_gc(L, LUA_GCSTOP, 0);
        long native = nativeAllocations;
        long script = lua_gc(L, LUA_GCCOUNT, 0) * 1024L + lua_gc(L, LUA_GCCOUNTB, 0);
        runLoop(loop, calls);
        Allocations made{static_cast<double>(nativeAllocations - native),
                         static_cast<double>(lua_gc(L, LUA_GCCOUNT, 0) * 1024L +
                                             lua_gc(L, LUA_GCCOUNTB, 0) - script)};
        lua_gc(L, LUA_GCRESTART, 0);
        return made;
    };
    Allocations empty = during(0), full = during(kCallsPerRun);
    return {(full.native - empty.native) / kCallsPerRun,
            (full.scriptBytes - empty.scriptBytes) / kCallsPerRun};
}

// The bound loop and the hand-written one alternate in the same run, so that both see the
// same machine load.
void compareWithRaw(benchmark::State& s, std::optional<engine::LuaFunction> Fixture::*loop) {
    Fixture f;
    double bound = 0, raw = 0;
    for (auto _ : s) {
        bound += runLoop(*(f.*loop));
        raw += runLoop(*f.rawLoop);
    }
    double calls = static_cast<double>(s.iterations()) * kCallsPerRun;
    s.counters["bound_ns"] = bound / calls;
    s.counters["raw_ns"] = raw / calls;
    s.counters["ratio"] = bound / raw;
    Allocations made = allocationsPerCall(f.state->native(), *(f.*loop));
    s.counters["allocs_per_call"] = made.native;
    s.counters["script_bytes_per_call"] = made.scriptBytes;
}

// A class with a property: its objects' lookups cannot all be served by the method table.
void BM_BoundMethodVsRawFunction(benchmark::State& s) {
    compareWithRaw(s, &Fixture::boundLoop);
}
BENCHMARK(BM_BoundMethodVsRawFunction);

void BM_BoundMethodWithoutPropertiesVsRawFunction(benchmark::State& s) {
    compareWithRaw(s, &Fixture::plainLoop);
}
BENCHMARK(BM_BoundMethodWithoutPropertiesVsRawFunction);

void BM_CallByDottedNameThreeArgs(benchmark::State& s) {
    Fixture f;
    std::array<engine::Value, 3> args{engine::Value(1), engine::Value(2.5), engine::Value("abc")};
    for (auto _ : s) benchmark::DoNotOptimize(f.state->call("Deep.Inner.threeArgs", args));
}
BENCHMARK(BM_CallByDottedNameThreeArgs);

}  // namespace
