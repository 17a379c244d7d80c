/*
 * Exposes reflected native types to LuaJIT scripts and converts values in both directions. Binding
 * fills a script table with a type's static side, while its objects share a metatable kept in the
 * registry. A script call lands in a C function whose upvalue points to a record of the binder; it
 * gathers the arguments through toValue, invokes the member and pushes the result. Objects are
 * userdata found again through a weak cache, and script functions travel as LuaCallable. Closures
 * hold bare pointers to the binder and its records, so these must outlive them.
 */
#include "engine/lua/LuaBinder.h"

#include <luajit-2.1/lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/Log.h"
#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaState.h"

namespace engine {
namespace {

// Tags of the binder's userdata (their addresses are also registry keys).
char callbackTag;
char objectTag;
char objectCacheKey;
char instanceIndexKey;
// Limit on nested tables in toValueAt. The outermost table has depth 0, so 32 levels convert and
// the 33rd throws, which also ends a table that contains itself.
constexpr int kMaxDepth = 32;

// A script function (with an optional self) as a native callable. Its identity is the pair of
// the function and the self table.
class LuaCallable : public Callable {
  public:
    LuaCallable(LuaFunction function, std::unique_ptr<LuaRef> self)
        : function_(std::move(function)), self_(std::move(self)) {}

    Value call(std::span<const Value> args) const override {
        std::vector<Value> results = function_.callWithSelf(self_.get(), args);
        // Native callers get a single value: further results are dropped, and a function that
        // returns nothing gives null.
        return results.empty() ? Value() : std::move(results.front());
    }
    DelegateKey key() const override {
        // Built from the addresses of the script values and not of this object, because each
        // conversion of the same function makes a new LuaCallable.
        return DelegateKey::of(self_ ? self_->address() : nullptr, function_.address());
    }
    const LuaFunction& function() const { return function_; }
    bool hasSelf() const { return self_ != nullptr; }

  private:
    LuaFunction function_;
    std::unique_ptr<LuaRef> self_;
};

// The payload of a callback userdata. Its share keeps the callable alive until the userdata is
// collected.
struct CallbackBox {
    std::shared_ptr<Callable> callable;
};

// What the binder's userdata hold: its own tag first, then the payload. A foreign userdata given
// one of the binder's metatables (the debug library can do that) has no such tag.
template <typename T>
struct Tagged {
    const char* tag;
    T payload;
};

template <typename T>
T* taggedAt(lua_State* L, int index, const char& tag) {
    // Only userdata have an address here; light ones have no length, so they fail the size.
    auto* block = static_cast<Tagged<T>*>(lua_touserdata(L, index));
    // The size is compared before the tag is read, so a smaller foreign block is never read past
    // its end.
    if (!block || lua_objlen(L, index) != sizeof(Tagged<T>)) return nullptr;
    return block->tag == &tag ? &block->payload : nullptr;
}

template <typename T>
void pushTagged(lua_State* L, const char& tag, T payload) {
    // The block has no metatable yet; callers set it afterwards, so __gc cannot run on a payload
    // that is still being built.
    new (lua_newuserdata(L, sizeof(Tagged<T>))) Tagged<T>{&tag, std::move(payload)};
}

// __gc: only the binder's own payloads are destroyed, once.
template <typename T>
void destroyTagged(lua_State* L, int index, const char& tag) {
    T* payload = taggedAt<T>(L, index, tag);
    if (!payload) return;
    payload->~T();
    // With the tag cleared, a second __gc or a later use of this userdata fails in taggedAt and
    // does not touch the destroyed payload.
    static_cast<Tagged<T>*>(lua_touserdata(L, index))->tag = nullptr;
}

// Arguments of one call, without a heap allocation for the usual few; only the values in use
// are constructed.
class ArgBuffer {
  public:
    // Fills the buffer with the script values from `first` on.
    ArgBuffer(LuaBinder& binder, lua_State* L, int first, std::size_t count) : count_(count) {
        if (count > kSmall) {
            // From seven values on, all of them live in one heap array; constructed_ stays 0, so
            // destroy() leaves the inline storage alone.
            large_ = std::make_unique<Value[]>(count);
            for (std::size_t i = 0; i < count; ++i)
                large_[i] = binder.toValue(L, first + static_cast<int>(i));
            return;
        }
        try {
            // constructed_ goes up only after a value is complete. If the third conversion throws,
            // it is 2 and the handler destroys just those two; the destructor does not run for an
            // object whose constructor threw.
            for (; constructed_ < count; ++constructed_)
                new (&small()[constructed_])
                    Value(binder.toValue(L, first + static_cast<int>(constructed_)));
        } catch (...) {
            destroy();
            throw;
        }
    }
    ~ArgBuffer() { destroy(); }
    ArgBuffer(const ArgBuffer&) = delete;
    ArgBuffer& operator=(const ArgBuffer&) = delete;

    std::span<const Value> view() {
        return count_ > kSmall ? std::span<const Value>(large_.get(), count_)
                               : std::span<const Value>(small(), count_);
    }

  private:
    static constexpr std::size_t kSmall = 6;
    void destroy() {
        for (std::size_t i = 0; i < constructed_; ++i) small()[i].~Value();
        constructed_ = 0;
    }
    Value* small() { return std::launder(reinterpret_cast<Value*>(storage_)); }

    std::size_t count_;
    std::size_t constructed_ = 0;
    alignas(Value) unsigned char storage_[kSmall * sizeof(Value)];
    // Only allocated past the small size: no vector to tear down on the usual calls.
    std::unique_ptr<Value[]> large_;
};

template <typename T>
T* upvalue(lua_State* L, int index) {
    // Nothing checks the type: T must be what the code that made the closure stored at this
    // position.
    return static_cast<T*>(lua_touserdata(L, lua_upvalueindex(index)));
}

// References live in the registry through the state's main stack: a value on a coroutine's stack
// moves there first.
LuaRef refTop(lua_State* L, const std::shared_ptr<LuaStateCore>& core) {
    if (L != core->lua) lua_xmove(L, core->lua, 1);
    return LuaRef(core);
}

std::string keyText(lua_State* L, int index) {
    std::size_t size = 0;
    // A number key is converted to text in its stack slot, so this must not be used on a key that
    // lua_next still needs. Keys of other kinds, such as tables, show as "?".
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string(text, size) : std::string("?");
}

// Runs a reflected call; errors name the class and the member.
template <typename F>
Value reflected(const TypeInfo& type, std::string_view member, F&& call) {
    try {
        return call();
    } catch (const ReflectionError& e) {
        throw ReflectionError(type.memberError(member, e.what()));
    } catch (const LuaScriptError&) {
        // An error raised by a script that the member called back goes on unchanged, keeping its
        // own type and text.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(type.memberError(member, e.what()));
    }
}

[[noreturn]] void throwNoOverload(const LuaBinder::MethodGroup& group,
                                  std::span<const Value> args) {
    std::vector<const std::vector<ParamType>*> candidates;
    for (const MethodInfo* m : group.overloads) candidates.push_back(&m->params);
    throw ReflectionError(group.type->noOverloadMessage(group.name, candidates, args));
}

// The common path of methods, static methods and operators. `first` is the slot of the first
// argument: 2 when an object stands before the arguments, 1 when nothing does.
int callMethods(lua_State* L, LuaBinder::MethodGroup& group, const Value& self, int first) {
    // An object called with two arguments leaves three values on the stack, so 3 - 2 + 1 gives 2.
    int count = lua_gettop(L) - first + 1;
    ArgBuffer args(*group.binder, L, first, static_cast<std::size_t>(count < 0 ? 0 : count));
    // A single overload checks its own arguments while converting them.
    const MethodInfo* chosen = group.overloads.size() == 1
                                   ? group.overloads[0]
                                   : TypeInfo::pickOverload(group.overloads, args.view());
    // Only pickOverload can answer null, so the message is for a name with several overloads, none
    // of which took the arguments.
    if (!chosen) throwNoOverload(group, args.view());
    Value result =
        reflected(*group.type, group.name, [&] { return chosen->invoke(self, args.view()); });
    // Returns no value at all, which a script can tell from nil: select('#', f()) is 0 and not 1.
    if (chosen->result.kind == ParamKind::Void) return 0;
    group.binder->push(L, result);
    return 1;
}

int callInstanceMethod(lua_State* L) {
    auto& group = *upvalue<LuaBinder::MethodGroup>(L, 1);
    // When a script writes '.' for ':', slot 1 holds the first argument instead. The check below
    // rejects it unless it happens to be an object of the class.
    const Value* self = group.binder->objectAt(L, 1);
    const TypeInfo* type = self ? self->asObject().type() : nullptr;
    // Objects of the method's own class need no walk of the bases.
    if (type != group.type && (!type || !type->isA(group.type)))
        throw ReflectionError(group.type->memberError(
            group.name,
            "needs an object of " + group.type->qualifiedName() + " (call it with ':')"));
    return callMethods(L, group, *self, 2);
}

int callStaticMethod(lua_State* L) {
    return callMethods(L, *upvalue<LuaBinder::MethodGroup>(L, 1), Value(), 1);
}

// Lua hands a unary operator its operand twice.
int callUnaryOperator(lua_State* L) {
    // -v arrives as (v, v). Without the second copy callMethods counts one argument, which is what
    // a negation method takes.
    lua_settop(L, 1);
    return callStaticMethod(L);
}

// Static operator methods of a class (as the interpreter names them) serve its objects'
// arithmetic and comparison in scripts.
struct Operator {
    const char* method;
    const char* event;
    bool unary;
};
// Other operators have no entry here, so scripts get Lua's usual error for them. `unary` selects
// the function that drops the doubled operand.
constexpr Operator kOperators[] = {
    {"op_Addition", "__add", false},     {"op_Subtraction", "__sub", false},
    {"op_Multiply", "__mul", false},     {"op_Division", "__div", false},
    {"op_UnaryNegation", "__unm", true}, {"op_Equality", "__eq", false},
};

int construct(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 1);
    int count = lua_gettop(L);
    ArgBuffer args(*bound.binder, L, 1, static_cast<std::size_t>(count));
    // Scripts write Class.New(a, b) with a dot, so slot 1 is already an argument. The new object
    // goes through push like any result and gets its metatable and cache entry there.
    bound.binder->push(L, bound.type->construct(args.view()));
    return 1;
}

// Finds the field named by the key in a name-to-FieldInfo table, or null: a missing name reads as
// nil, which lua_touserdata turns into a null pointer. `key` must be a positive index and `table`
// an upvalue index, as the pushed copy would shift relative ones.
const FieldInfo* fieldAt(lua_State* L, int key, int table) {
    lua_pushvalue(L, key);
    lua_rawget(L, table);
    auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return field;
}

// __index of objects with fields or properties: a script function finds methods in their table
// (a lookup the JIT compiles with the caller) and hands other names to the native field
// reader. The tail call keeps the reader's errors pointing at the script that read the field.
constexpr std::string_view kInstanceIndexScript = R"(
local methods, readField = ...
return function(self, key)
    local method = methods[key]
    if method ~= nil then return method end
    return readField(self, key)
end
)";

int instanceField(lua_State* L) {
    const FieldInfo* field = fieldAt(L, 2, lua_upvalueindex(1));
    // No result reads as nil in the script, so reading an unknown name is silent, while
    // instanceNewIndex throws when one is written.
    if (!field) return 0;
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 2);
    const Value* self = bound.binder->objectAt(L, 1);
    if (!self) throw ReflectionError(bound.type->memberError(field->name, "needs an object"));
    Value value = reflected(*bound.type, field->name, [&] { return field->get(*self); });
    bound.binder->push(L, value);
    return 1;
}

// Replaces the method and field tables on the top of the stack with the objects' __index.
void pushInstanceIndex(lua_State* L, LuaBinder::BoundType& bound) {
    // The stack holds the method table and, above it, the field table. The closure takes the field
    // table and the record as its upvalues 1 and 2. The stored chunk is then moved below the
    // method table and the reader, and called with both; its one result, the index function,
    // replaces them.
    lua_pushlightuserdata(L, &bound);
    lua_pushcclosure(L, luaGuardedFunction<instanceField>, 2);
    lua_pushlightuserdata(L, &instanceIndexKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_insert(L, -3);
    lua_call(L, 2, 1);
}

void setField(lua_State* L, const LuaBinder::BoundType& bound, const FieldInfo* field,
              const Value& self) {
    // Checked before the value is converted, so a read-only field is reported as such whatever was
    // assigned.
    if (field->readOnly())
        throw ReflectionError(bound.type->memberError(field->name, "is read-only"));
    // Slot 3 is the assigned value: Lua calls __newindex with the target, the key and the value.
    Value value = bound.binder->toValue(L, 3);
    reflected(*bound.type, field->name, [&] {
        field->set(self, value);
        // An empty result, only because reflected() expects its callable to return a Value.
        return Value();
    });
}

int instanceNewIndex(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 2);
    const FieldInfo* field = fieldAt(L, 2, lua_upvalueindex(1));
    if (!field)
        throw ReflectionError(bound.type->memberError(keyText(L, 2), "no such field or property"));
    const Value* self = bound.binder->objectAt(L, 1);
    if (!self) throw ReflectionError(bound.type->memberError(field->name, "needs an object"));
    setField(L, bound, field, *self);
    return 0;
}

int staticIndex(lua_State* L) {
    // Lua comes here only for names missing from the class table itself. Static methods and values
    // added by scripts are stored in that table and are found without this call.
    const FieldInfo* field = fieldAt(L, 2, lua_upvalueindex(1));
    if (!field) return 0;
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 2);
    Value value = reflected(*bound.type, field->name, [&] { return field->get(Value()); });
    bound.binder->push(L, value);
    return 1;
}

// Unknown names are stored on the class table: scripts extend class tables.
int staticNewIndex(lua_State* L) {
    const FieldInfo* field = fieldAt(L, 2, lua_upvalueindex(1));
    if (!field) {
        lua_settop(L, 3);
        // Stored raw, since a plain assignment would call this function again. Once the name
        // exists, later writes to it do not come here.
        lua_rawset(L, 1);
        return 0;
    }
    setField(L, *upvalue<LuaBinder::BoundType>(L, 2), field, Value());
    return 0;
}

int objectGc(lua_State* L) {
    // Ends this userdata's hold on the object. With an owning handle that may be the last one, and
    // the object then dies at collection time.
    destroyTagged<Value>(L, 1, objectTag);
    return 0;
}

int objectToString(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 1);
    const Value* self = bound.binder->objectAt(L, 1);
    if (!self || self->isNull()) {
        lua_pushliteral(L, "null");
        return 1;
    }
    if (bound.toString) {
        Value text =
            reflected(*bound.type, "ToString", [&] { return bound.toString->invoke(*self, {}); });
        bound.binder->push(L, text);
        return 1;
    }
    char address[32];
    // The native object's address and not the userdata's, so the text stays the same when the
    // userdata is collected and the object is pushed again.
    std::snprintf(address, sizeof address, ": %p", self->asObject().lock().get());
    std::string text = self->asObject().type()->qualifiedName() + address;
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int objectEq(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 1);
    const Value* a = bound.binder->objectAt(L, 1);
    const Value* b = bound.binder->objectAt(L, 2);
    // Needed because one object can have two userdata: when a handle of another type with the same
    // address takes over the cache entry, the next push of the first handle makes a new userdata.
    // Lua compares those two here, by handle.
    lua_pushboolean(L, a && b && a->asObject() == b->asObject());
    return 1;
}

int callbackGc(lua_State* L) {
    destroyTagged<CallbackBox>(L, 1, callbackTag);
    return 0;
}

int callbackCall(lua_State* L) {
    auto* box = taggedAt<CallbackBox>(L, 1, callbackTag);
    if (!box) throw ReflectionError("not a callback");
    auto* binder = upvalue<LuaBinder>(L, 1);
    // Slot 1 is the callback itself, put there by __call, so three values on the stack mean two
    // arguments.
    int count = lua_gettop(L) - 1;
    ArgBuffer args(*binder, L, 2, static_cast<std::size_t>(count));
    binder->push(L, box->callable->call(args.view()));
    return 1;
}

int callbackToString(lua_State* L) {
    lua_pushfstring(L, "callback: %p", lua_touserdata(L, 1));
    return 1;
}

// A callback type's factory: (function [, self]) or (self, function).
int makeCallback(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 1);
    int function = lua_isfunction(L, 1) ? 1 : (lua_isfunction(L, 2) ? 2 : 0);
    if (!function) throw ReflectionError(bound.type->qualifiedName() + ": needs a script function");
    // With (function, self) the function is in slot 1 and self in 2; with (self, function) it is
    // the other way round. If both are functions, the first is the one called and the second its
    // self. A lone function leaves slot 2 empty, and no self is kept.
    int self = function == 1 ? 2 : 1;
    const auto& core = bound.binder->core();
    lua_pushvalue(L, function);
    LuaFunction script{refTop(L, core)};
    std::unique_ptr<LuaRef> selfRef;
    if (!lua_isnoneornil(L, self)) {
        lua_pushvalue(L, self);
        selfRef = std::make_unique<LuaRef>(refTop(L, core));
    }
    // With a self this pushes a callback userdata. Without one, push hands back the script
    // function itself.
    bound.binder->push(L,
                       Value(std::make_shared<LuaCallable>(std::move(script), std::move(selfRef))));
    return 1;
}

// table[name] = a closure over `record`, for the table on the top of the stack.
void setClosure(lua_State* L, const std::string& name, lua_CFunction function, void* record) {
    // The closure keeps a bare pointer, so `record` must stay at its address for as long as a
    // script can call the function.
    lua_pushlightuserdata(L, record);
    lua_pushcclosure(L, function, 1);
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

// Raw reads and writes: namespace tables may be class tables with their own metatables.
void rawGetField(lua_State* L, int table, const std::string& name) {
    // Fixed before the pushes shift relative indexes: with 5 values, -1 becomes 5 - 1 + 1 = 5.
    // Pseudo-indexes such as LUA_GLOBALSINDEX do not fit this sum.
    int absolute = table > 0 ? table : lua_gettop(L) + table + 1;
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, absolute);
}

void rawSetField(lua_State* L, int table, const std::string& name) {
    // `table` is counted with the value already pushed, so -2 is the table just under the value.
    // The value is taken off the stack.
    int absolute = table > 0 ? table : lua_gettop(L) + table + 1;
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, absolute);
}

int loadLazy(lua_State* L) {
    auto& bound = *upvalue<LuaBinder::BoundType>(L, 1);
    // Runs when a script first requires the module; require then keeps the result in
    // package.loaded. Binding a type that is already bound does nothing.
    bound.binder->bind(L, *bound.type);
    bound.binder->pushTable(L, *bound.type);
    return 1;
}

}  // namespace

LuaBinder::LuaBinder(std::shared_ptr<LuaStateCore> core, const TypeRegistry& registry)
    : core_(std::move(core)), registry_(&registry) {
    lua_State* L = lua();
    lua_pushlightuserdata(L, &objectCacheKey);
    lua_newtable(L);
    lua_newtable(L);
    // Weak values: the cache does not keep userdata alive. When scripts drop an object its entry
    // goes away, and the next push makes a new userdata.
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &instanceIndexKey);
    if (luaL_loadbuffer(L, kInstanceIndexScript.data(), kInstanceIndexScript.size(), "=binder") !=
        0)
        throw std::runtime_error("binder index script: " + keyText(L, -1));
    // The chunk is stored compiled but not yet run. pushInstanceIndex runs it for each class with
    // fields, and each run gives a function of its own over that class's tables.
    lua_rawset(L, LUA_REGISTRYINDEX);

    // All callbacks share this metatable. The address of the tag is its registry key, which push
    // uses to find it again.
    lua_pushlightuserdata(L, &callbackTag);
    lua_newtable(L);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, luaGuardedFunction<callbackCall>, 1);
    lua_setfield(L, -2, "__call");
    lua_pushcfunction(L, callbackGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, callbackToString);
    lua_setfield(L, -2, "__tostring");
    lua_rawset(L, LUA_REGISTRYINDEX);
}

LuaBinder::~LuaBinder() = default;

LuaBinder::BoundType& LuaBinder::record(const TypeInfo& type) {
    // Later calls must give the same record, because closures keep its address; records_ therefore
    // must not move its elements when it grows.
    auto it = records_.find(&type);
    if (it != records_.end()) return it->second;
    // Only an instance method without parameters can serve tostring(), which has no arguments to
    // give. If there is none, objectToString writes the class name and address.
    const MethodInfo* toString = nullptr;
    for (const MethodInfo* m : type.findMethods("ToString"))
        if (!m->isStatic && m->params.empty()) toString = m;
    return records_.emplace(&type, BoundType{this, &type, toString}).first->second;
}

bool LuaBinder::isBound(const TypeInfo& type) const {
    return bound_.count(&type) > 0;
}

Value* LuaBinder::objectAt(lua_State* L, int index) {
    return taggedAt<Value>(L, index, objectTag);
}

void LuaBinder::pushMethodTable(lua_State* L, const TypeInfo& type, bool statics) {
    lua_newtable(L);
    for (auto& [name, overloads] : type.allMethods()) {
        std::vector<const MethodInfo*> chosen;
        for (const MethodInfo* m : overloads)
            if (m->isStatic == statics) chosen.push_back(m);
        // A name whose overloads are all of the other kind is left out, so static methods do not
        // show up on objects, nor instance methods on the class table.
        if (chosen.empty()) continue;
        // The closure below keeps the address of this element, so groups_ has to be a container
        // whose push_back leaves earlier elements in place.
        groups_.push_back(MethodGroup{this, &type, name, std::move(chosen)});
        lua_pushlightuserdata(L, &groups_.back());
        lua_pushcclosure(
            L,
            statics ? luaGuardedFunction<callStaticMethod> : luaGuardedFunction<callInstanceMethod>,
            1);
        rawSetField(L, -2, name);
    }
}

void LuaBinder::pushFieldTable(lua_State* L, const TypeInfo& type, bool statics) {
    lua_newtable(L);
    for (const FieldInfo* f : type.allFields()) {
        if (f->isStatic != statics) continue;
        // The cast only satisfies Lua's void pointer; fieldAt turns it back into a pointer to
        // const.
        lua_pushlightuserdata(L, const_cast<FieldInfo*>(f));
        rawSetField(L, -2, f->name);
    }
}

void LuaBinder::pushInstanceMetatable(lua_State* L, const TypeInfo& type) {
    // The type's address is the registry key, so the metatable is built once and later calls leave
    // the stored one on the stack.
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);

    BoundType& bound = record(type);
    lua_newtable(L);
    pushMethodTable(L, type, false);
    pushFieldTable(L, type, false);
    // Both the write closure and the index function need the field table, so a copy goes into this
    // closure and the original stays. With the closure on top, the metatable is at -4, under the
    // method and field tables.
    lua_pushvalue(L, -1);
    lua_pushlightuserdata(L, &bound);
    lua_pushcclosure(L, luaGuardedFunction<instanceNewIndex>, 2);
    lua_setfield(L, -4, "__newindex");
    auto fields = type.allFields();
    bool instanceFields =
        std::any_of(fields.begin(), fields.end(), [](const FieldInfo* f) { return !f->isStatic; });
    if (instanceFields) {
        pushInstanceIndex(L, bound);
    } else {
        // Without fields or properties the method table serves lookups by itself.
        lua_pop(L, 1);
    }
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, objectGc);
    lua_setfield(L, -2, "__gc");
    setClosure(L, "__tostring", luaGuardedFunction<objectToString>, &bound);
    setClosure(L, "__eq", luaGuardedFunction<objectEq>, &bound);
    for (const Operator& op : kOperators) {
        std::vector<const MethodInfo*> overloads;
        for (const MethodInfo* m : type.findMethods(op.method))
            if (m->isStatic) overloads.push_back(m);
        if (overloads.empty()) continue;
        groups_.push_back(MethodGroup{this, &type, op.method, std::move(overloads)});
        lua_pushlightuserdata(L, &groups_.back());
        lua_pushcclosure(
            L,
            op.unary ? luaGuardedFunction<callUnaryOperator> : luaGuardedFunction<callStaticMethod>,
            1);
        // This must follow the setting of __eq above: a class with op_Equality replaces objectEq
        // by its own comparison.
        lua_setfield(L, -2, op.event);
    }

    // Registered last, when all entries are in place. A copy is stored, and the metatable stays on
    // top for the caller.
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void LuaBinder::pushNamespace(lua_State* L, std::string_view ns) {
    // Copied into a real slot because rawGetField cannot work with the pseudo-index. With an empty
    // namespace this table is the result.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (start <= ns.size() && !ns.empty()) {
        // For "a.b" the first round finds the dot at 1, takes "a" and goes on at 2; the second
        // finds no dot, takes "b" and ends.
        std::size_t dot = ns.find('.', start);
        std::string part(ns.substr(start, dot == std::string_view::npos ? dot : dot - start));
        rawGetField(L, -1, part);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            rawSetField(L, -3, part);
        } else if (!lua_istable(L, -1)) {
            // Takes off both the value and its parent table, so the stack is as it was on entry
            // when the error leaves.
            lua_pop(L, 2);
            throw ReflectionError("script name '" + part + "' of " + std::string(ns) +
                                  " is taken by a value that is not a table");
        }
        // Drops the parent, so one table stays on the stack however many parts the name has.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void LuaBinder::bindClass(lua_State* L, const TypeInfo& type) {
    BoundType& bound = record(type);
    // Built now and kept in the registry, then popped, so that objects pushed later find it ready.
    pushInstanceMetatable(L, type);
    lua_pop(L, 1);
    pushTable(L, type);
    pushMethodTable(L, type, true);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // lua_next needs its key again for the next step, so a copy is made for the write. With
        // key, key and value on top, the method table is at -4 and the class table at -5.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
    }
    lua_pop(L, 1);
    // Set after the static methods, so it takes the place of a static method named New. A type
    // without constructors gets no New.
    if (!type.constructors().empty()) setClosure(L, "New", luaGuardedFunction<construct>, &bound);
    lua_newtable(L);
    pushFieldTable(L, type, true);
    // The field table serves both closures: the copy goes to staticIndex and the original to
    // staticNewIndex.
    lua_pushvalue(L, -1);
    lua_pushlightuserdata(L, &bound);
    lua_pushcclosure(L, luaGuardedFunction<staticIndex>, 2);
    lua_setfield(L, -3, "__index");
    lua_pushlightuserdata(L, &bound);
    lua_pushcclosure(L, luaGuardedFunction<staticNewIndex>, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

void LuaBinder::pushTable(lua_State* L, const TypeInfo& type) {
    pushNamespace(L, type.ns());
    rawGetField(L, -1, type.name());
    // A table already there is kept and filled. That happens when types in the namespace "X.A"
    // were bound before class A of X, and replacing it would lose them.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        rawSetField(L, -3, type.name());
    }
    lua_remove(L, -2);
}

void LuaBinder::bind(const TypeInfo& type) {
    bind(lua(), type);
}

void LuaBinder::bind(lua_State* L, const TypeInfo& type) {
    // Binding again changes nothing, so what scripts have added to the class table stays.
    if (isBound(type)) return;
    int top = lua_gettop(L);
    switch (type.kind()) {
        case TypeKind::Class:
            bindClass(L, type);
            break;
        case TypeKind::Enum:
            pushTable(L, type);
            for (const EnumValue& v : type.enumValues()) {
                // Enum members are plain numbers in scripts, so arithmetic and comparison work on
                // them without a metatable.
                lua_pushnumber(L, static_cast<lua_Number>(v.value));
                rawSetField(L, -2, v.name);
            }
            break;
        case TypeKind::Callback:
            pushNamespace(L, type.ns());
            // A callback type is a single function under its name, with no table behind it.
            setClosure(L, type.name(), luaGuardedFunction<makeCallback>, &record(type));
            break;
    }
    lua_settop(L, top);
    // Marked last, so a type whose binding threw does not count as bound and can be tried again.
    bound_[&type] = true;
}

bool LuaBinder::bind(std::string_view qualifiedName) {
    const TypeInfo* type = registry_->find(qualifiedName);
    if (!type) {
        // An unknown name is logged and reported by the result, not thrown. True also covers a
        // type that was bound before.
        Log::error("no registered type to bind: " + std::string(qualifiedName));
        return false;
    }
    bind(*type);
    return true;
}

void LuaBinder::addLazy(const std::string& requireName, const TypeInfo& type) {
    lua_State* L = lua();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    // Only the record is made here; the tables are built when a script first requires the name.
    lua_pushlightuserdata(L, &record(type));
    lua_pushcclosure(L, luaGuardedFunction<loadLazy>, 1);
    lua_setfield(L, -2, requireName.c_str());
    lua_pop(L, 2);
}

void LuaBinder::pushObject(lua_State* L, const ObjectHandle& handle) {
    // The shared pointer keeps the object alive until the push is done. An object that is already
    // gone becomes nil.
    std::shared_ptr<void> object = handle.lock();
    if (!object || !handle.type()) {
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &objectCacheKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, object.get());
    lua_rawget(L, -2);
    // The address alone is not enough: another object may now live there, or the same address may
    // belong to a handle of another type. The handles must be equal too.
    if (Value* cached = objectAt(L, -1); cached && cached->asObject() == handle) {
        // The script's copy takes over ownership when the native side hands it over.
        if (handle.isOwning() && !cached->asObject().isOwning()) *cached = Value(handle);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    pushTagged(L, objectTag, Value(handle));
    // Made on demand, so an object has its methods even if its class was never bound.
    pushInstanceMetatable(L, *handle.type());
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object.get());
    // A copy goes into the cache under the address, replacing an entry that did not match. The
    // stack is then cache, userdata, key, userdata, which puts the cache at -4.
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

LuaFunction LuaBinder::scriptFunction(const Value& value) {
    const auto* script = dynamic_cast<const LuaCallable*>(value.asFunction().get());
    // A LuaCallable with a self is refused as well, since a plain function could not carry the
    // self along.
    if (!script || script->hasSelf())
        throw ReflectionError("expected a script function, got a native callback");
    const LuaRef& ref = script->function().ref();
    if (!ref.push()) return {};
    // The function has just been pushed on the main stack, and the result gets its own reference
    // to it, separate from the one in `value`.
    return LuaFunction(LuaRef(ref.core()));
}

Value LuaBinder::scriptValue(const LuaFunction& function) {
    if (function.empty() || !function.ref().push()) return {};
    return Value(
        std::make_shared<LuaCallable>(LuaFunction(LuaRef(function.ref().core())), nullptr));
}

void LuaBinder::push(const Value& value) {
    push(lua(), value);
}

void LuaBinder::push(lua_State* L, const Value& value) {
    switch (value.kind()) {
        case ValueKind::Null:
            lua_pushnil(L);
            return;
        case ValueKind::Bool:
            lua_pushboolean(L, value.asBool());
            return;
        case ValueKind::Int:
            // Script numbers are doubles, so integers are exact up to 2^53; beyond that the
            // nearest double is pushed.
            lua_pushnumber(L, static_cast<lua_Number>(value.asInt()));
            return;
        case ValueKind::Float:
            lua_pushnumber(L, value.asFloat());
            return;
        case ValueKind::Text:
            lua_pushlstring(L, value.asText().data(), value.asText().size());
            return;
        case ValueKind::Object:
            pushObject(L, value.asObject());
            return;
        case ValueKind::Array: {
            const Value::Array& items = value.asArray();
            lua_createtable(L, static_cast<int>(items.size()), 0);
            for (std::size_t i = 0; i < items.size(); ++i) {
                push(L, items[i]);
                // Script arrays count from 1, so item 0 goes to index 1. A null item leaves a hole
                // there.
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            return;
        }
        case ValueKind::Function: {
            const auto* script = dynamic_cast<const LuaCallable*>(value.asFunction().get());
            // A plain function of this state goes back as itself, so scripts can compare it and
            // call it directly. One with a self, or from another state, is wrapped below.
            if (script && !script->hasSelf() && script->function().ref().core() == core_ &&
                script->function().ref().push()) {
                // ref().push() put the function on the main stack; a coroutine needs it on its
                // own.
                if (L != lua()) lua_xmove(lua(), L, 1);
                return;
            }
            pushTagged(L, callbackTag, CallbackBox{value.asFunction()});
            lua_pushlightuserdata(L, &callbackTag);
            lua_rawget(L, LUA_REGISTRYINDEX);
            lua_setmetatable(L, -2);
            return;
        }
    }
}

namespace {

// Integral numbers in the int64 range read as integers. The range check comes first, so the
// cast is defined; it avoids a floor() call per number.
Value numberValue(double d) {
    // 3.0 becomes the integer 3. 2.5 is cut to 2, which differs, so it stays a float. NaN fails
    // the first comparison and stays a float too.
    if (std::fabs(d) < 9.2e18 && static_cast<double>(static_cast<std::int64_t>(d)) == d)
        return Value(static_cast<std::int64_t>(d));
    return Value(d);
}

}  // namespace

Value LuaBinder::toValue(int index) {
    return toValue(lua(), index);
}

Value LuaBinder::toValue(lua_State* L, int index) {
    // Most arguments are numbers: they skip the general conversion.
    if (lua_type(L, index) == LUA_TNUMBER) return numberValue(lua_tonumber(L, index));
    return toValueAt(L, index, 0);
}

Value LuaBinder::toValueAt(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return {};
        case LUA_TBOOLEAN:
            return Value(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER:
            return numberValue(lua_tonumber(L, index));
        case LUA_TSTRING: {
            std::size_t size = 0;
            // The size is passed along because script strings may contain zero bytes.
            const char* data = lua_tolstring(L, index, &size);
            return Value(std::string(data, size));
        }
        case LUA_TTABLE: {
            if (depth >= kMaxDepth) throw ReflectionError("table nested too deep (or cyclic)");
            // lua_rawgeti pushes an item in each round, which would shift a relative index.
            int absolute = index > 0 ? index : lua_gettop(L) + index + 1;
            Value::Array items;
            // Only the items from 1 to the length are taken; named keys are ignored, so {x = 1}
            // becomes an empty array.
            int count = static_cast<int>(lua_objlen(L, absolute));
            items.reserve(count);
            for (int i = 1; i <= count; ++i) {
                lua_rawgeti(L, absolute, i);
                try {
                    items.push_back(toValueAt(L, -1, depth + 1));
                } catch (...) {
                    // Each level takes off its own item before passing the error on, so the stack
                    // is level again for a caller that catches it.
                    lua_pop(L, 1);
                    throw;
                }
                lua_pop(L, 1);
            }
            return Value(std::move(items));
        }
        case LUA_TFUNCTION:
            // refTop works on the top of the stack and may move the value away, so it gets a copy
            // and the argument stays where it was.
            lua_pushvalue(L, index);
            return Value(std::make_shared<LuaCallable>(LuaFunction(refTop(L, core_)), nullptr));
        case LUA_TUSERDATA: {
            if (const Value* object = objectAt(L, index)) return *object;
            // A native callback that went out through push comes back as the same callable,
            // without another wrapper around it.
            if (auto* box = taggedAt<CallbackBox>(L, index, callbackTag))
                return Value(box->callable);
            break;
        }
        default:
            break;
    }
    // Coroutines, light userdata and userdata without the binder's tags end here, and the message
    // names the Lua type.
    throw ReflectionError(std::string("cannot pass a ") + luaL_typename(L, index) +
                          " value to native code");
}

}  // namespace engine
