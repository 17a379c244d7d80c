#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaStateCore.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

struct lua_State;

namespace engine {

// The class binder: publishes registered types to one script state and converts values both
// ways. A class becomes a table in its namespace tables (static members, `New`); its objects are
// userdata holding weak handles, with instance members and inherited ones; properties and
// fields read and write as variables; enums are tables of values; callback types are factories
// that turn a script function (and an optional self table) into a native callback.
class LuaBinder {
  public:
    LuaBinder(std::shared_ptr<LuaStateCore> core, const TypeRegistry& registry);
    ~LuaBinder();
    LuaBinder(const LuaBinder&) = delete;
    LuaBinder& operator=(const LuaBinder&) = delete;

    const TypeRegistry& registry() const { return *registry_; }

    void bind(const TypeInfo& type);
    // False, with a log line, when the registry has no such type.
    bool bind(std::string_view qualifiedName);
    // The type binds on the first `require(requireName)`; its table does not exist before.
    void addLazy(const std::string& requireName, const TypeInfo& type);
    bool isBound(const TypeInfo& type) const;

    // On the state's main stack. The forms taking a lua_State work on the stack of the thread
    // given: a coroutine runs on a stack of its own.
    void push(const Value& value);
    void push(lua_State* L, const Value& value);
    // Throws ReflectionError for script values that native code cannot take (threads, foreign
    // userdata, cyclic tables).
    Value toValue(int index);
    Value toValue(lua_State* L, int index);
    void pushObject(lua_State* L, const ObjectHandle& handle);
    // The script function a value carries, as a handle of its own; throws ReflectionError for a
    // native function or one bound to a self table.
    static LuaFunction scriptFunction(const Value& value);
    static Value scriptValue(const LuaFunction& function);

    // Per-type and per-member records that the state's closures point at.
    struct BoundType {
        LuaBinder* binder;
        const TypeInfo* type;
        const MethodInfo* toString;
    };
    struct MethodGroup {
        LuaBinder* binder;
        const TypeInfo* type;
        std::string name;
        std::vector<const MethodInfo*> overloads;
    };

    lua_State* lua() const { return core_->lua; }
    const std::shared_ptr<LuaStateCore>& core() const { return core_; }
    // Binds through the stack of the thread given (a lazy type required inside a coroutine).
    void bind(lua_State* L, const TypeInfo& type);
    // Leaves the type's table (made if missing) on the stack.
    void pushTable(lua_State* L, const TypeInfo& type);
    // The object value (an object handle) of a userdata made by this binder, or null.
    Value* objectAt(lua_State* L, int index);
    BoundType& record(const TypeInfo& type);
    Value toValueAt(lua_State* L, int index, int depth);

  private:
    void pushInstanceMetatable(lua_State* L, const TypeInfo& type);
    void pushNamespace(lua_State* L, std::string_view ns);
    void bindClass(lua_State* L, const TypeInfo& type);
    void pushMethodTable(lua_State* L, const TypeInfo& type, bool statics);
    void pushFieldTable(lua_State* L, const TypeInfo& type, bool statics);

    std::shared_ptr<LuaStateCore> core_;
    const TypeRegistry* registry_;
    std::unordered_map<const TypeInfo*, BoundType> records_;
    std::deque<MethodGroup> groups_;
    std::unordered_map<const TypeInfo*, bool> bound_;
};

}  // namespace engine
