#pragma once

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFunction.h"
#include "engine/reflect/ValueTraits.h"

// Native operations that keep a script function take it as a LuaFunction.
namespace engine::reflect {

template <>
struct IsSpecial<LuaFunction> : std::true_type {};

template <>
struct ValueTraits<LuaFunction> {
    static ParamType param() { return {ParamKind::Function, typeid(LuaFunction), true}; }
    static LuaFunction from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Function, "function");
        return LuaBinder::scriptFunction(v);
    }
    static Value to(const LuaFunction& f, const TypeRegistry&) { return LuaBinder::scriptValue(f); }
};

}  // namespace engine::reflect
