/*
 * Runs small scripts through a LuaState and checks what comes back to native code: values, errors,
 * log lines and handles. Tests that need files or bound types go through FixtureState, whose
 * constructor fills the file map; the others build a bare LuaState and define their functions with
 * doString. Two paths for failure are covered: script errors and unreadable files throw
 * LuaScriptError, while calling an unknown name or a closed state gives an empty result. Where a
 * test pushes values through the native lua_State itself, it also clears the stack again.
 */
#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>

#include <algorithm>

#include "engine/core/Log.h"
#include "support/LogCapture.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace {

using engine::LuaScriptError;
using engine::LuaState;
using engine::Value;

// Script files come from packs and downloads; a precompiled chunk is refused on every road.
TEST(LuaStateTest, PrecompiledChunksAreRefused) {
    luatest::FixtureState fixture;
    const std::string bytecode =
        fixture.state->doString("return string.dump(function() return 'ran' end)")[0].asText();
    // Guards the rest of the test: LuaJIT dumps begin with the escape byte, so a text result here
    // would make the refusals below meaningless.
    ASSERT_EQ(bytecode.front(), '\x1b');
    fixture.state->setFile("evil.lua", bytecode);
    try {
        fixture.state->doFile("evil");
        ADD_FAILURE() << "bytecode ran";
    } catch (const LuaScriptError& e) {
        EXPECT_NE(e.message().find("'evil.lua' is precompiled bytecode"), std::string::npos)
            << e.message();
    }
    // Each line's first result must be falsy on refusal. pcall returns false when require or
    // dofile raises, and loadstring and load return nil instead of raising, so their comparison
    // with nil gives false.
    const char* roads[] = {
        "return pcall(require, 'evil')",     "return pcall(dofile, 'evil')",
        "return loadstring(...) ~= nil",     "return load(...) ~= nil",
        "return load(..., 'x', 'b') ~= nil",
    };
    for (const char* road : roads) {
        lua_State* L = fixture.state->native();
        // The chunk is compiled through the C API so that the bytecode can be passed in as its
        // `...` argument. The push gives an explicit length because a dump may contain zero bytes.
        ASSERT_EQ(luaL_loadstring(L, road), 0) << road;
        lua_pushlstring(L, bytecode.data(), bytecode.size());
        // One result is requested, so pcall's second value, the error message, is dropped and
        // index -1 is the verdict.
        ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << road << ": " << lua_tostring(L, -1);
        EXPECT_FALSE(lua_toboolean(L, -1)) << road;
        lua_settop(L, 0);
    }
    EXPECT_EQ(fixture.state->doString("return (load('return 5'))()")[0].asInt(), 5)
        << "text still loads";
}

// Script numbers reach native code as integers only when integral and within int64.
TEST(LuaStateTest, NumbersReadAsIntegersOnlyWhenIntegral) {
    luatest::FixtureState fixture;
    struct Case {
        const char* script;
        engine::ValueKind kind;
    };
    // Being integral is not enough: 1e19 has no fraction but exceeds the int64 maximum of about
    // 9.22e18, so it stays Float, as do infinity and NaN. Negative zero counts as integral and
    // arrives as an Int.
    const Case cases[] = {
        {"return 7", engine::ValueKind::Int},      {"return -3", engine::ValueKind::Int},
        {"return -0.0", engine::ValueKind::Int},   {"return 2^53", engine::ValueKind::Int},
        {"return 2.5", engine::ValueKind::Float},  {"return -0.5", engine::ValueKind::Float},
        {"return 1e19", engine::ValueKind::Float}, {"return -1e19", engine::ValueKind::Float},
        {"return 1/0", engine::ValueKind::Float},  {"return 0/0", engine::ValueKind::Float},
    };
    for (const Case& c : cases) {
        auto results = fixture.state->doString(c.script);
        ASSERT_EQ(results.size(), 1u) << c.script;
        EXPECT_EQ(results[0].kind(), c.kind) << c.script;
    }
    // Lua's power operator binds tighter than unary minus, so this is -(2^40), a value too wide
    // for 32 bits.
    EXPECT_EQ(fixture.state->doString("return -2^40")[0].asInt(), -(std::int64_t(1) << 40));
}

TEST(LuaStateTest, RunsFilesAndRequiresFromTheFileMap) {
    luatest::FixtureState fixture;
    auto results = fixture.state->doFile("main");
    EXPECT_EQ(results, (std::vector<Value>{"main ran", 42}));
    // The doubled slash is collapsed before the lookup, so this finds the key "game/util.lua" that
    // the fixture stored.
    EXPECT_EQ(fixture.state->doFile("game//util.lua").size(), 1u);
    EXPECT_THROW(fixture.state->doFile("missing"), LuaScriptError);
    try {
        fixture.state->doString("require('nowhere')");
        FAIL();
    } catch (const LuaScriptError& e) {
        EXPECT_NE(e.message().find("no script file 'nowhere.lua'"), std::string::npos)
            << e.message();
    }
    fixture.state->setFile("broken.lua", "local x = ");
    EXPECT_THROW(fixture.state->doFile("broken"), LuaScriptError);
    // Names the map does not hold go to the fallback reader, already normalised.
    std::vector<std::string> asked;
    // The reader reports an unknown name by returning nullopt, which doFile turns into a
    // LuaScriptError. Recording each request shows which names got past the map and in what form.
    fixture.state->setFallbackReader(
        [&asked](const std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            if (name == "disk/extra.lua") return "return 'from disk'";
            return std::nullopt;
        });
    // require treats dots as directory separators: "disk.extra" becomes "disk/extra.lua" by the
    // time the reader sees it.
    EXPECT_EQ(fixture.state->doString("return require('disk.extra')"),
              std::vector<Value>{"from disk"});
    EXPECT_THROW(fixture.state->doFile("disk//gone"), LuaScriptError);
    // Exactly two entries means one request per name, with no second try under another spelling.
    EXPECT_EQ(asked, (std::vector<std::string>{"disk/extra.lua", "disk/gone.lua"}));
    // dofile inside scripts goes through the same reader.
    EXPECT_EQ(fixture.state->doString("return dofile('main')"),
              (std::vector<Value>{"main ran", 42}));
}

// A name without an extension gains ".lua", and one with an extension is kept. Only the last path
// part counts for this: the dot in "v1.2/init" belongs to the directory, so the suffix is still
// added.
TEST(LuaStateTest, NormalisesFileNames) {
    EXPECT_EQ(LuaState::normaliseFileName("core"), "core.lua");
    EXPECT_EQ(LuaState::normaliseFileName("View//Main"), "View/Main.lua");
    EXPECT_EQ(LuaState::normaliseFileName("data.json"), "data.json");
    EXPECT_EQ(LuaState::normaliseFileName("v1.2/init"), "v1.2/init.lua");
}

TEST(LuaStateTest, CallsByDottedNameWithAllResults) {
    LogCapture log;
    LuaState state;
    state.doString(
        "ActorFunc = { GetConf = function(a, b, c) return a + b, c, nil, {1, 'two'} end }");
    std::vector<Value> args = {1, 2.5, "x"};
    auto results = state.call("ActorFunc.GetConf", args);
    ASSERT_TRUE(results);
    // 1 + 2.5 gives 3.5. The nil in the third place must survive as an empty Value, since dropping
    // it would shift the table after it, and a table with keys 1 and 2 becomes an Array.
    EXPECT_EQ(*results, (std::vector<Value>{3.5, "x", Value(), Value(Value::Array{1, "two"})}));
    EXPECT_FALSE(state.call("ActorFunc.Missing"));
    EXPECT_FALSE(state.call("Nothing.At.All"));
    EXPECT_FALSE(state.hasFunction("ActorFunc"));
    EXPECT_TRUE(state.hasFunction("ActorFunc.GetConf"));
    // One line for each of the two failed calls; hasFunction answers false for the table ActorFunc
    // without logging.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(LuaStateTest, ScriptErrorsCarryMessageAndTraceback) {
    luatest::FixtureState fixture;
    fixture.load("errors");
    try {
        fixture.state->call("failDeep", std::vector<Value>{"no mana"});
        FAIL();
    } catch (const LuaScriptError& e) {
        // The message carries the script position in front of the raised text, while the chain of
        // callers is kept apart in the traceback.
        EXPECT_NE(e.message().find("errors.lua:3: failed: no mana"), std::string::npos)
            << e.message();
        for (const char* frame : {"innerFailure", "middle", "errors.lua:11"})
            EXPECT_NE(e.traceback().find(frame), std::string::npos) << e.traceback();
    }
    // The stack is left as it was after a failure.
    EXPECT_EQ(lua_gettop(fixture.state->native()), 0);
}

TEST(LuaStateTest, ByteStringsTravelBothWays) {
    LuaState state;
    // The length is passed explicitly because the first byte is zero; without it the string would
    // be built empty.
    const std::string bytes("\x00\xff\x80zz\x00", 6);
    state.doString("function echo(s) return s, #s end");
    auto r = state.call("echo", std::vector<Value>{bytes});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0].asText(), bytes);
    EXPECT_EQ((*r)[1], Value(6));
    lua_State* L = state.native();
    std::vector<std::uint8_t> raw = {0, 1, 254, 255};
    LuaState::pushBytes(L, raw);
    EXPECT_EQ(LuaState::toBytes(L, -1), raw);
    lua_pushnumber(L, 3);
    // A number is refused although Lua itself would convert it to a string, so a caller can tell
    // bytes from numbers.
    EXPECT_FALSE(LuaState::toBytes(L, -1));
    lua_settop(L, 0);
}

TEST(LuaStateTest, FunctionHandlesFallSilentAfterClose) {
    LogCapture log;
    // Held by pointer so that the state can be destroyed before the handles taken from it.
    auto state = std::make_unique<LuaState>();
    state->doString("calls = 0; function bump(n) calls = calls + n; return calls end");
    auto bump = state->function("bump");
    ASSERT_TRUE(bump);
    std::vector<Value> one = {1};
    EXPECT_EQ(bump->call(one), std::vector<Value>{1});
    EXPECT_EQ(bump->call(one), std::vector<Value>{2});
    EXPECT_FALSE(state->function("nothing"));

    // Turns a returned script function into a native delegate, which gives a second kind of handle
    // to test after close.
    auto callback = engine::reflect::ValueTraits<engine::Delegate<int(int)>>::from(
        state->doString("return function(n) return n * 3 end")[0], engine::TypeRegistry::global());
    EXPECT_EQ(callback(2), 6);

    state->close();
    // Both kinds of handle are called twice after the close. The function handle yields no results
    // and the delegate yields 0, and the second call must add no log line, which the count of 2
    // below checks.
    EXPECT_TRUE(bump->call(one).empty());
    EXPECT_TRUE(bump->call(one).empty());
    EXPECT_EQ(callback(2), 0);
    EXPECT_EQ(callback(2), 0);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) {
                                return l.find("after its state was closed") != std::string::npos;
                            }),
              2);  // once per handle
    EXPECT_FALSE(state->call("bump"));
    // The handle is dropped after its state is gone, so its release must not reach into the
    // destroyed state.
    state.reset();
    bump.reset();
}

TEST(LuaStateTest, ReleasesHandlesWhenDropped) {
    LuaState state;
    lua_State* L = state.native();
    state.doString("function f() end");
    int before = lua_gc(L, LUA_GCCOUNT, 0);
    // LUA_GCCOUNT is in kilobytes. If each of the 20000 handles kept its registry slot, at 8 bytes
    // a slot that would be about 156 KB, well over the 64 KB allowed below.
    for (int i = 0; i < 20000; ++i) {
        auto f = state.function("f");
        ASSERT_TRUE(f);
    }
    state.collectGarbage();
    // Registry slots are reused, so holding and dropping handles does not grow the state.
    EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), before + 64);
}

TEST(LuaStateTest, OpensTheCModules) {
    luatest::FixtureState fixture;
    fixture.load("modules");
    auto& state = *fixture.state;
    // The two spaces in the input must not produce an empty word between "fire" and "and".
    EXPECT_EQ(*state.call("splitWords", std::vector<Value>{"fire  and ice"}),
              std::vector<Value>{"fire|and|ice"});
    auto json = *state.call("jsonRoundTrip", std::vector<Value>{R"({"items": ["a", "b"]})"});
    // Lua tables have no fixed key order, so the encoder may write the two keys either way round.
    EXPECT_TRUE(json[0].asText() == R"({"count":2,"first":"a"})" ||
                json[0].asText() == R"({"first":"a","count":2})")
        << json[0].asText();
    EXPECT_EQ(*state.call("jsonBroken", std::vector<Value>{"{oops"}),
              (std::vector<Value>{true, "string"}));
    EXPECT_EQ(*state.call("bitOps"), (std::vector<Value>{15, 16}));
}

}  // namespace
