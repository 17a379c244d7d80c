/*
 * Turns a list of Values into a native call and the native result back into a Value. A call enters
 * at callWith, which checks the count, converts the arguments into a tuple of stored values,
 * passes those to the function and converts what it returns. ValueTraits holds the conversion for
 * a plain type, while Arg and Result choose how a parameter or result is held when it is a
 * reference or pointer to an object. CallbackTraits runs the same steps in the opposite direction
 * for functions. Conversions that fail throw a ReflectionError, and callbacks keep a pointer to
 * the registry, which must outlive them.
 */
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/reflect/ReflectionError.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

// Conversions between native types and engine::Value for the generated invokers.
namespace engine {

namespace reflect {

// Marks class types that have a conversion of their own, which keeps them out of ObjectClass.
// Without its entry, a std::string taken by const reference would match the object form of Arg and
// demand an object handle. A new class type given its own ValueTraits needs an entry here too.
template <typename T>
struct IsSpecial : std::false_type {};
template <>
struct IsSpecial<std::string> : std::true_type {};
template <>
struct IsSpecial<std::string_view> : std::true_type {};
template <>
struct IsSpecial<Value> : std::true_type {};
template <>
struct IsSpecial<ObjectHandle> : std::true_type {};
template <typename T>
struct IsSpecial<std::vector<T>> : std::true_type {};
template <typename T>
struct IsSpecial<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsSpecial<std::weak_ptr<T>> : std::true_type {};
template <typename S>
struct IsSpecial<Delegate<S>> : std::true_type {};
template <typename S>
struct IsSpecial<std::function<S>> : std::true_type {};
template <>
struct IsSpecial<std::any> : std::true_type {};
template <typename T>
struct IsSpecial<std::optional<T>> : std::true_type {};
template <typename... T>
struct IsSpecial<std::tuple<T...>> : std::true_type {};
template <typename T, std::size_t N>
struct IsSpecial<std::array<T, N>> : std::true_type {};

// A native class that scripts see as an object.
template <typename T>
concept ObjectClass = std::is_class_v<T> && !IsSpecial<std::remove_cv_t<T>>::value;

[[noreturn]] void wrongKind(std::string_view expected, const Value& got);
// The registered name of a C++ type, or its readable C++ name.
std::string typeName(const TypeRegistry& registry, std::type_index type);
// The checks are inline, the messages out of line: the checks run on every reflected call.
inline void expectKind(const Value& v, ValueKind kind, const char* expected) {
    if (v.kind() != kind) wrongKind(expected, v);
}

// Gives a shared pointer, so the object stays alive while the caller holds the result. Null passes
// as a null pointer only when nullable is true; otherwise it ends in wrongKind, as does a value of
// another kind or a handle that yields no T.
template <typename T>
std::shared_ptr<T> objectFrom(const Value& v, const TypeRegistry& r, bool nullable = true) {
    if (v.isNull() && nullable) return nullptr;
    std::shared_ptr<T> object;
    if (v.kind() == ValueKind::Object) object = v.asObject().lockAs<T>();
    if (!object) wrongKind(typeName(r, typeid(T)), v);
    return object;
}

// Left undefined, so a type without a specialisation fails to compile instead of converting in
// some default way. A specialisation supplies to, and also from when the type can be read out of a
// Value.
template <typename D>
struct ValueTraits;

template <typename A>
struct Result;

// Only a Bool passes: the number 1 or a null is refused, not read as true or false.
template <>
struct ValueTraits<bool> {
    static ParamType param() { return {ParamKind::Bool}; }
    static bool from(const Value& v, const TypeRegistry&) {
        expectKind(v, ValueKind::Bool, "bool");
        return v.asBool();
    }
    static Value to(bool b, const TypeRegistry&) { return b; }
};

// Accepts a Float as well when it is a whole number, since a script may carry its numbers as
// floats: 3.0 reads as 3, while 3.5 throws. The exact width goes into the parameter description.
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct ValueTraits<T> {
    static ParamType param() { return {ParamKind::Int, typeid(void), false, typeid(T)}; }
    static T from(const Value& v, const TypeRegistry&) {
        if (v.kind() != ValueKind::Int && v.kind() != ValueKind::Float) wrongKind("int", v);
        double d = v.asFloat();
        if (v.kind() == ValueKind::Float && d != static_cast<double>(static_cast<std::int64_t>(d)))
            throw ReflectionError("expected an integer, got " + std::to_string(d));
        // An Int is taken directly and not through d, because a double cannot hold every 64-bit
        // integer: 9007199254740993 would come back as 9007199254740992.
        std::int64_t i = v.kind() == ValueKind::Int ? v.asInt() : static_cast<std::int64_t>(d);
        // The narrowing is checked against T before the cast, so 300 for an unsigned char, or -1
        // for an unsigned type, throws instead of wrapping.
        if (!std::in_range<T>(i))
            throw ReflectionError("integer out of range: " + std::to_string(i));
        return static_cast<T>(i);
    }
    static Value to(T i, const TypeRegistry&) { return Value(static_cast<std::int64_t>(i)); }
};

// An enum travels as its number, and the parameter keeps kind Int with the enum's C++ type beside
// it. Reading goes through the 64-bit integer conversion, so a whole Float works here too.
template <typename T>
requires std::is_enum_v<T>
struct ValueTraits<T> {
    static ParamType param() { return {ParamKind::Int, typeid(T)}; }
    static T from(const Value& v, const TypeRegistry& r) {
        return static_cast<T>(ValueTraits<std::int64_t>::from(v, r));
    }
    static Value to(T e, const TypeRegistry&) { return Value(static_cast<std::int64_t>(e)); }
};

// An Int is accepted for a floating-point parameter, so a script may write 2 for 2.0. A float
// result is widened to double, the one floating type a Value stores.
template <typename T>
requires std::is_floating_point_v<T>
struct ValueTraits<T> {
    static ParamType param() { return {ParamKind::Float, typeid(void), false, typeid(T)}; }
    static T from(const Value& v, const TypeRegistry&) {
        if (v.kind() != ValueKind::Int && v.kind() != ValueKind::Float) wrongKind("float", v);
        return static_cast<T>(v.asFloat());
    }
    static Value to(T f, const TypeRegistry&) { return Value(static_cast<double>(f)); }
};

// A null text argument reads as the empty text, as scripts pass nil for "no text".
template <>
struct ValueTraits<std::string> {
    static ParamType param() { return {ParamKind::Text}; }
    static std::string from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Text, "text");
        return v.asText();
    }
    static Value to(const std::string& s, const TypeRegistry&) { return s; }
};

// The view points into the text held by v and copies nothing, so v must outlive it. During a
// reflected call the argument list does that; native code that keeps the text must copy it.
template <>
struct ValueTraits<std::string_view> {
    static ParamType param() { return {ParamKind::Text}; }
    static std::string_view from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Text, "text");
        return v.asText();
    }
    static Value to(std::string_view s, const TypeRegistry&) { return s; }
};

// There is no from, so this serves results only. The null test is needed because a std::string
// cannot be built from a null pointer.
template <>
struct ValueTraits<const char*> {
    static Value to(const char* s, const TypeRegistry&) { return s ? Value(s) : Value(); }
};

// Raw bytes travel as text.
template <>
struct ValueTraits<std::vector<std::uint8_t>> {
    static ParamType param() { return {ParamKind::Text}; }
    static std::vector<std::uint8_t> from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Text, "bytes");
        const std::string& s = v.asText();
        return {s.begin(), s.end()};
    }
    static Value to(const std::vector<std::uint8_t>& b, const TypeRegistry&) {
        return std::string(b.begin(), b.end());
    }
};

// Elements convert one by one through their own traits, so nested vectors work, and a single
// element that does not fit fails the whole array. Null reads as an empty vector. A vector of
// bytes uses the text form above instead.
template <typename T>
struct ValueTraits<std::vector<T>> {
    static ParamType param() { return {ParamKind::Array}; }
    static std::vector<T> from(const Value& v, const TypeRegistry& r) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Array, "array");
        std::vector<T> out;
        out.reserve(v.asArray().size());
        for (const Value& e : v.asArray()) out.push_back(ValueTraits<T>::from(e, r));
        return out;
    }
    static Value to(const std::vector<T>& items, const TypeRegistry& r) {
        Value::Array out;
        out.reserve(items.size());
        for (const T& e : items) out.push_back(ValueTraits<T>::to(e, r));
        return out;
    }
};

template <>
struct ValueTraits<Value> {
    static ParamType param() { return {ParamKind::Any}; }
    static const Value& from(const Value& v, const TypeRegistry&) { return v; }
    static Value to(const Value& v, const TypeRegistry&) { return v; }
};

// Custom parameters that native code passes through untouched: a Value goes in and comes out,
// anything else reads as null.
template <>
struct ValueTraits<std::any> {
    static ParamType param() { return {ParamKind::Any}; }
    static std::any from(const Value& v, const TypeRegistry&) {
        return v.isNull() ? std::any() : std::any(v);
    }
    static Value to(const std::any& a, const TypeRegistry&) {
        const Value* value = std::any_cast<Value>(&a);
        return value ? *value : Value();
    }
};

// No value is null.
template <typename T>
struct ValueTraits<std::optional<T>> {
    // The description is that of T with null allowed, so callers still see the underlying kind.
    // For an optional int, null gives an empty optional and 0 gives one holding 0.
    static ParamType param() {
        ParamType p = ValueTraits<T>::param();
        p.nullable = true;
        return p;
    }
    static std::optional<T> from(const Value& v, const TypeRegistry& r) {
        if (v.isNull()) return std::nullopt;
        return ValueTraits<T>::from(v, r);
    }
    static Value to(const std::optional<T>& o, const TypeRegistry& r) {
        return o ? ValueTraits<T>::to(*o, r) : Value();
    }
};

// Fixed groups of values travel as arrays.
template <typename T, std::size_t N>
struct ValueTraits<std::array<T, N>> {
    static ParamType param() { return {ParamKind::Array}; }
    // Unlike a vector, a fixed array refuses null and a wrong length: three floats read from an
    // array of two throw "expected 3 items, got 2".
    static std::array<T, N> from(const Value& v, const TypeRegistry& r) {
        expectKind(v, ValueKind::Array, "array");
        if (v.asArray().size() != N)
            throw ReflectionError("expected " + std::to_string(N) + " items, got " +
                                  std::to_string(v.asArray().size()));
        std::array<T, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = ValueTraits<T>::from(v.asArray()[i], r);
        return out;
    }
    static Value to(const std::array<T, N>& items, const TypeRegistry& r) {
        Value::Array out;
        out.reserve(N);
        for (const T& e : items) out.push_back(ValueTraits<T>::to(e, r));
        return out;
    }
};

// Only to exists, so tuples can be returned but not taken. The elements keep their order, so a
// tuple of 7 and "a" becomes the array [7, "a"].
template <typename... T>
struct ValueTraits<std::tuple<T...>> {
    static ParamType param() { return {ParamKind::Array}; }
    static Value to(const std::tuple<T...>& items, const TypeRegistry& r) {
        return std::apply(
            [&](const T&... e) { return Value(Value::Array{ValueTraits<T>::to(e, r)...}); }, items);
    }
};

// The parameter names no C++ type, so an object of whatever type fits, and the native code gets
// the handle itself without locking the object.
template <>
struct ValueTraits<ObjectHandle> {
    static ParamType param() { return {ParamKind::Object, typeid(void), true}; }
    static ObjectHandle from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Object, "object");
        return v.asObject();
    }
    static Value to(const ObjectHandle& h, const TypeRegistry&) { return h; }
};

template <>
struct ValueTraits<std::shared_ptr<Callable>> {
    static ParamType param() { return {ParamKind::Function, typeid(void), true}; }
    static std::shared_ptr<Callable> from(const Value& v, const TypeRegistry&) {
        if (v.isNull()) return nullptr;
        expectKind(v, ValueKind::Function, "function");
        return v.asFunction();
    }
    static Value to(const std::shared_ptr<Callable>& f, const TypeRegistry&) { return f; }
};

// A shared pointer that nobody else holds is handed over with its ownership; otherwise the
// value is a weak handle and the native owner decides the object's life.
template <typename T>
struct ValueTraits<std::shared_ptr<T>> {
    static ParamType param() { return {ParamKind::Object, typeid(std::remove_cv_t<T>), true}; }
    static std::shared_ptr<T> from(const Value& v, const TypeRegistry& r) {
        return objectFrom<std::remove_cv_t<T>>(v, r);
    }
    // The pointer must arrive by reference, as a copy would raise the count. A freshly made object
    // returned by value counts 1 and is handed over; a copy of a pointer that the native side
    // still stores counts 2 and gives a weak handle.
    static Value to(const std::shared_ptr<T>& object, const TypeRegistry& r) {
        return r.handleOf(object, object.use_count() == 1);
    }
};

template <typename T>
struct ValueTraits<std::weak_ptr<T>> {
    static ParamType param() { return ValueTraits<std::shared_ptr<T>>::param(); }
    static std::weak_ptr<T> from(const Value& v, const TypeRegistry& r) {
        return ValueTraits<std::shared_ptr<T>>::from(v, r);
    }
    // The locked pointer counts beside the existing owner, so the total is at least 2 while that
    // owner lives and the handle stays weak. An expired pointer locks to null and gives an empty
    // handle.
    static Value to(const std::weak_ptr<T>& object, const TypeRegistry& r) {
        return ValueTraits<std::shared_ptr<T>>::to(object.lock(), r);
    }
};

// Objects taken or returned by value are copies; a returned copy belongs to the receiver.
template <ObjectClass T>
struct ValueTraits<T> {
    static ParamType param() { return {ParamKind::Object, typeid(T)}; }
    // Passing false refuses null before the dereference. The locked pointer lives until the copy
    // is made.
    static T from(const Value& v, const TypeRegistry& r) { return *objectFrom<T>(v, r, false); }
    static Value to(const T& value, const TypeRegistry& r) {
        return r.handleOf(std::make_shared<T>(value), true);
    }
};

// Calls f with the arguments converted to its parameter types.
template <typename A>
struct Arg {
    using D = std::remove_cvref_t<A>;
    using Stored = std::remove_cvref_t<decltype(ValueTraits<D>::from(
        std::declval<const Value&>(), std::declval<const TypeRegistry&>()))>;
    static ParamType param() { return ValueTraits<D>::param(); }
    // The stored form is the plain type without reference or const, so a parameter taken by const
    // reference gets a real object in the argument tuple to refer to.
    static Stored from(const Value& v, const TypeRegistry& r) { return ValueTraits<D>::from(v, r); }
    // Each stored argument is read once, so values move out (move-only handles pass too).
    static A get(Stored& s) {
        // A reference parameter binds to the stored copy, so what the function writes through it
        // does not reach the caller's Value.
        if constexpr (std::is_lvalue_reference_v<A>) {
            return static_cast<A>(s);
        } else {
            return static_cast<A>(std::move(s));
        }
    }
};

// Keeps a pointer to the caller's Value where the general form would copy it, arrays and texts
// included. The argument list outlives the call, so the pointer stays valid.
template <>
struct Arg<const Value&> {
    using Stored = const Value*;
    static ParamType param() { return {ParamKind::Any}; }
    static Stored from(const Value& v, const TypeRegistry&) { return &v; }
    static const Value& get(Stored s) { return *s; }
};

// The function works on the real object, not on a copy. The stored shared pointer keeps that
// object alive until the call is over, even if the function drops the last other owner. Null is
// refused, as a reference must have a target.
template <ObjectClass T>
struct Arg<T&> {
    using Stored = std::shared_ptr<std::remove_cv_t<T>>;
    static ParamType param() { return {ParamKind::Object, typeid(std::remove_cv_t<T>)}; }
    static Stored from(const Value& v, const TypeRegistry& r) {
        return objectFrom<std::remove_cv_t<T>>(v, r, false);
    }
    static T& get(Stored& s) { return *s; }
};

// Like the reference form, but null is allowed and arrives as a null pointer.
template <ObjectClass T>
struct Arg<T*> {
    using Stored = std::shared_ptr<std::remove_cv_t<T>>;
    static ParamType param() { return {ParamKind::Object, typeid(std::remove_cv_t<T>), true}; }
    static Stored from(const Value& v, const TypeRegistry& r) {
        return objectFrom<std::remove_cv_t<T>>(v, r);
    }
    static T* get(Stored& s) { return s.get(); }
};

// Reference and const are stripped first, so a text or vector returned by const reference is
// copied into the Value and does not depend on its source afterwards.
template <typename A>
struct Result {
    static ParamType param() { return ValueTraits<std::remove_cvref_t<A>>::param(); }
    static Value to(const std::remove_cvref_t<A>& v, const TypeRegistry& r) {
        return ValueTraits<std::remove_cvref_t<A>>::to(v, r);
    }
};

template <>
struct Result<void> {
    static ParamType param() { return {ParamKind::Void}; }
};

// Objects returned by reference or pointer must be owned by a shared pointer that they can
// reach (std::enable_shared_from_this); scripts get a weak handle to them.
template <typename T>
struct ReferenceResult {
    static ParamType param() { return {ParamKind::Object, typeid(std::remove_cv_t<T>), true}; }
    static Value to(T* object, const TypeRegistry& r) {
        // A null pointer becomes a null Value and is not an error.
        if (!object) return {};
        using Plain = std::remove_cv_t<T>;
        static_assert(
            requires(Plain * p) { p->weak_from_this(); },
            "a reflected reference result needs std::enable_shared_from_this");
        // The lock gives null when no shared pointer owns the object, such as one on the stack or
        // a plain member of another object; a handle could not track its life then.
        auto owner = const_cast<Plain*>(object)->weak_from_this().lock();
        if (!owner) throw ReflectionError("returned object is not owned by a shared pointer");
        // The owner may be typed as the base class that carries enable_shared_from_this. This
        // constructor shares its count but points at the object as T, which handleOf needs to find
        // the type.
        std::shared_ptr<Plain> typed(owner, const_cast<Plain*>(object));
        return r.handleOf(typed);
    }
};

template <ObjectClass T>
struct Result<T&> : ReferenceResult<T> {
    static Value to(T& object, const TypeRegistry& r) { return ReferenceResult<T>::to(&object, r); }
};

template <ObjectClass T>
struct Result<T*> : ReferenceResult<T> {};

// Adds the position to the conversion error, counted from 1: a text given for the int at index 1
// reads "argument 2: expected int, got text". The index is not checked here, so checkArgumentCount
// must have run before.
template <typename A, std::size_t I>
typename Arg<A>::Stored argumentAt(std::span<const Value> args, const TypeRegistry& r) {
    try {
        return Arg<A>::from(args[I], r);
    } catch (const ReflectionError& e) {
        throw ReflectionError("argument " + std::to_string(I + 1) + ": " + e.what());
    }
}

[[noreturn]] void wrongArgumentCount(std::size_t expected, std::size_t got);
inline void checkArgumentCount(std::size_t expected, std::size_t got) {
    if (expected != got) wrongArgumentCount(expected, got);
}

template <typename R, typename... As, typename F, std::size_t... I>
Value callIndexed(const TypeRegistry& r, [[maybe_unused]] std::span<const Value> args, F& f,
                  std::index_sequence<I...>) {
    // All arguments convert before f runs, so a bad one stops the call without any effect from f.
    // The braces fix the order from left to right, so the first misfit is the one reported.
    std::tuple<typename Arg<As>::Stored...> stored{argumentAt<As, I>(args, r)...};
    if constexpr (std::is_void_v<R>) {
        f(Arg<As>::get(std::get<I>(stored))...);
        return {};
    } else {
        // The stored arguments are still alive while the result is converted, so f may return a
        // reference to one of them.
        return Result<R>::to(f(Arg<As>::get(std::get<I>(stored))...), r);
    }
}

// The count must match exactly, as default arguments are not filled in. Checking it first is what
// keeps the indexing of args within range.
template <typename R, typename... As, typename F>
Value callWith(const TypeRegistry& r, std::span<const Value> args, F&& f) {
    checkArgumentCount(sizeof...(As), args.size());
    return callIndexed<R, As...>(r, args, f, std::index_sequence_for<As...>{});
}

// Native callbacks from functions carried in values, and back.
template <typename R, typename... As>
struct CallbackTraits {
    template <typename Callback>
    static Callback from(const Value& v, const TypeRegistry& r) {
        if (v.isNull()) return {};
        expectKind(v, ValueKind::Function, "function");
        std::shared_ptr<Callable> fn = v.asFunction();
        // The callback holds fn by shared pointer, so the function lives as long as the native
        // side keeps the callback.
        auto call = [fn, registry = &r](As... as) -> R {
            // The roles are swapped here: native arguments become Values through Result, and the
            // returned Value is read through Arg.
            std::array<Value, sizeof...(As)> values{Result<As>::to(as, *registry)...};
            Value result = fn->call(values);
            if constexpr (!std::is_void_v<R>) {
                // A script that returns nothing (or a closed state) gives the default value.
                if constexpr (std::is_default_constructible_v<R>)
                    if (result.isNull()) return R{};
                auto stored = Arg<R>::from(result, *registry);
                return Arg<R>::get(stored);
            }
        };
        // A delegate takes over the key of the function, so its identity survives the trip: Value
        // equality compares functions by key, and the way back passes the delegate's key on. A
        // std::function has no place for one.
        if constexpr (std::is_same_v<Callback, Delegate<R(As...)>>) {
            return Callback::withKey(fn->key(), std::move(call));
        } else {
            return Callback(std::move(call));
        }
    }
    // An empty callback becomes null. Otherwise the callback is copied into the callable, and
    // calling it goes through callWith, with the same count check and argument errors as a
    // reflected method.
    template <typename Callback>
    static Value to(const Callback& callback, DelegateKey key, const TypeRegistry& r) {
        if (!callback) return {};
        return Callable::of(key, [callback, registry = &r](std::span<const Value> args) {
            return callWith<R, As...>(*registry, args, callback);
        });
    }
    static std::vector<ParamType> params() { return {Arg<As>::param()...}; }
};

template <typename R, typename... As>
struct ValueTraits<Delegate<R(As...)>> {
    using Traits = CallbackTraits<R, As...>;
    // The C++ type lets a caller tell which registered callback type a parameter is.
    static ParamType param() { return {ParamKind::Function, typeid(Delegate<R(As...)>), true}; }
    static Delegate<R(As...)> from(const Value& v, const TypeRegistry& r) {
        return Traits::template from<Delegate<R(As...)>>(v, r);
    }
    static Value to(const Delegate<R(As...)>& d, const TypeRegistry& r) {
        return Traits::to(d, d.key(), r);
    }
};

// Works as for delegates, except that a std::function has no key to read, so the way out supplies
// a fixed one.
template <typename R, typename... As>
struct ValueTraits<std::function<R(As...)>> {
    using Traits = CallbackTraits<R, As...>;
    static ParamType param() {
        return {ParamKind::Function, typeid(std::function<R(As...)>), true};
    }
    static std::function<R(As...)> from(const Value& v, const TypeRegistry& r) {
        return Traits::template from<std::function<R(As...)>>(v, r);
    }
    static Value to(const std::function<R(As...)>& f, const TypeRegistry& r) {
        return Traits::to(f, DelegateKey::named(nullptr, "native function"), r);
    }
};

}  // namespace reflect
}  // namespace engine
