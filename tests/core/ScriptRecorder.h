/*
 * Lets a test hand real script functions to native code and then read back who was called, in what
 * order and with which arguments. The log is a Lua table inside the owned state, and the C++
 * readers query it through small Lua helpers.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"
#include "engine/reflect/Value.h"

// Real LuaJIT functions that record the arguments of every call, in call order.
class ScriptRecorder {
  public:
    ScriptRecorder() {
        // The argument count is stored as n because a nil argument leaves a hole that the length
        // operator cannot be trusted with; unpack up to n returns trailing nils too.
        state->doString(R"(
            calls = {}
            function recorder(tag)
                return function(...)
                    calls[#calls + 1] = { tag = tag, n = select('#', ...), ... }
                end
            end
            function callCount() return #calls end
            function callTag(i) return calls[i].tag end
            function callArgs(i) return unpack(calls[i], 1, calls[i].n) end
        )");
    }

    // A function whose calls are recorded under the tag.
    engine::LuaFunction function(const std::string& tag = "f") {
        // The tag is pasted between single quotes, so it must not contain a quote or a backslash.
        state->doString("made = recorder('" + tag + "')");
        return *state->function("made");
    }

    // Another handle to the function made last.
    engine::LuaFunction lastMade() { return *state->function("made"); }

    std::size_t count() { return static_cast<std::size_t>(first("callCount").asInt()); }
    std::vector<std::string> tags() {
        std::vector<std::string> out;
        for (std::size_t i = 1; i <= count(); ++i) out.push_back(first("callTag", i).asText());
        return out;
    }
    // The arguments of call i, counted from 0.
    std::vector<engine::Value> args(std::size_t i) {
        std::vector<engine::Value> in{static_cast<std::int64_t>(i + 1)};
        return state->call("callArgs", in).value_or(std::vector<engine::Value>{});
    }

    std::unique_ptr<engine::LuaState> state = std::make_unique<engine::LuaState>();

  private:
    // An i of 0 means no argument, which is unambiguous because Lua positions start at 1. A failed
    // or empty call gives a default Value.
    engine::Value first(const char* name, std::size_t i = 0) {
        std::vector<engine::Value> in;
        if (i > 0) in.emplace_back(static_cast<std::int64_t>(i));
        auto results = state->call(name, in);
        return results && !results->empty() ? results->front() : engine::Value();
    }
};
