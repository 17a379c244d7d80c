/*
 * Turns typed C++ members into type-erased records inside a TypeInfo. Signatures are taken apart
 * at compile time: the parameter types become ParamType lists, and the call becomes a lambda that
 * takes Values, checks the object where one is needed, converts the arguments, runs the member and
 * converts the outcome back. Builders write into the TypeInfo at once and have no closing step.
 * Lambdas that convert values keep a raw pointer to the registry, which must therefore outlive the
 * records made here.
 */
#pragma once

#include <concepts>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/ValueTraits.h"

// The declarative registration API: one declaration per class lists its base, interfaces,
// constructors, methods, fields, properties and constants; the invokers are generated here.
namespace engine {
namespace reflect {

// Has no body of its own, so a type that matches none of the specializations, such as a lambda,
// fails to compile. ClassBuilder::extension() turns lambdas into function pointers before they get
// here.
template <typename F>
struct FunctionTraits;

template <typename R, typename... A>
struct FunctionTraits<R (*)(A...)> {
    static constexpr bool member = false;
    using Result = R;
    using Args = std::tuple<A...>;
};
// noexcept is part of a function's type since C++17, so such pointers need a match of their own;
// the aliases are inherited unchanged.
template <typename R, typename... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...)> {
    static constexpr bool member = true;
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
// Constness is dropped here because the invokers work on a non-const T, which can run const
// members as well.
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <typename C, typename R, typename... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};

// The object a call runs on; refuses null, destroyed objects and objects of other types.
template <typename T>
std::shared_ptr<T> selfAs(const Value& self) {
    if (self.kind() != ValueKind::Object) throw ReflectionError("needs an object to run on");
    auto object = self.asObject().lockAs<T>();
    if (object) return object;
    // lockAs() gives null both for a dead object and for a failed upcast, so isNull() decides
    // which message applies.
    if (self.isNull()) throw ReflectionError("object is destroyed");
    throw ReflectionError("object is not of this type");
}

// A field's value: objects that a weak handle can follow by reference, copies of the others
// (vectors, dates and other plain values).
template <typename M>
Value fieldValue(const M& member, const TypeRegistry& r) {
    // A type without weak_from_this() offers no way to get a weak handle from a bare reference, so
    // it is passed to Result by value.
    if constexpr (ObjectClass<M> && !requires(M * p) { p->weak_from_this(); }) {
        return Result<M>::to(member, r);
    } else {
        return Result<const M&>::to(member, r);
    }
}

// The unnamed tuple pointer exists only so that the compiler can deduce A...; it is null and never
// read.
template <typename T, typename F, typename... A>
MethodInfo makeMethod(std::string name, F f, const TypeRegistry* r, std::tuple<A...>*) {
    using Traits = FunctionTraits<F>;
    using R = typename Traits::Result;
    MethodInfo m;
    m.name = std::move(name);
    m.isStatic = !Traits::member;
    m.params = {Arg<A>::param()...};
    m.result = Result<R>::param();
    if constexpr (Traits::member) {
        // T may derive from the member's class, so inherited members can be registered on T
        // directly.
        static_assert(std::derived_from<T, typename Traits::Class>,
                      "a method of another class than the one registered");
        // The shared_ptr from selfAs() stays in a local, which keeps the object alive until the
        // call and the conversion of its result are done. decltype(auto) passes a returned
        // reference on as a reference instead of copying it.
        m.invoke = [f, r](const Value& self, std::span<const Value> args) -> Value {
            auto object = selfAs<T>(self);
            return callWith<R, A...>(*r, args, [&](auto&&... a) -> decltype(auto) {
                return ((*object).*f)(std::forward<decltype(a)>(a)...);
            });
        };
    } else {
        // A static method ignores self, so callers may pass any Value there.
        m.invoke = [f, r](const Value&, std::span<const Value> args) -> Value {
            return callWith<R, A...>(*r, args, f);
        };
    }
    return m;
}

// A plain function whose first parameter is the object, run as an instance method.
template <typename T, typename F, typename Self, typename... A>
MethodInfo makeExtension(std::string name, F f, const TypeRegistry* r, std::tuple<Self, A...>*) {
    // Self may be T, T& or const T&, but not a base of T, which is stricter than the rule for
    // member functions.
    static_assert(std::is_same_v<std::remove_cvref_t<Self>, T>,
                  "the first parameter is the object");
    using R = typename FunctionTraits<F>::Result;
    MethodInfo m;
    m.name = std::move(name);
    // The object is left out of the parameter list: a function taking (T&, int) is registered with
    // one parameter, and overload scoring sees just the int.
    m.params = {Arg<A>::param()...};
    m.result = Result<R>::param();
    m.invoke = [f, r](const Value& self, std::span<const Value> args) -> Value {
        auto object = selfAs<T>(self);
        return callWith<R, A...>(*r, args, [&](auto&&... a) -> decltype(auto) {
            return f(*object, std::forward<decltype(a)>(a)...);
        });
    };
    return m;
}

// Works out the argument tuple from F and passes it on as a typed null pointer, which selects the
// overload that can deduce the argument pack.
template <typename T, typename F>
MethodInfo makeMethod(std::string name, F f, const TypeRegistry* r) {
    return makeMethod<T>(std::move(name), f, r,
                         static_cast<typename FunctionTraits<F>::Args*>(nullptr));
}

// Delegate and std::function are the two accepted callback forms; another type fails to compile.
template <typename Sig>
struct CallbackSignature;
template <typename R, typename... A>
struct CallbackSignature<Delegate<R(A...)>> : CallbackTraits<R, A...> {
    using Result = R;
};
template <typename R, typename... A>
struct CallbackSignature<std::function<R(A...)>> : CallbackTraits<R, A...> {
    using Result = R;
};

}  // namespace reflect

// Collects the declarations for one class. Each call returns the builder itself for chaining, and
// copies of a builder write to the same TypeInfo.
template <typename T>
class ClassBuilder {
  public:
    ClassBuilder(const TypeRegistry& registry, TypeInfo& info)
        : registry_(&registry), info_(&info) {}

    template <typename B>
    ClassBuilder& base() {
        static_assert(std::derived_from<T, B>, "base is not a base class of the type");
        // A default base sits in front already, so it is overwritten in place. The flag is cleared
        // so that a further base() call is refused as a second base.
        if (info_->hasBase_ && info_->defaultBase_) {
            info_->bases_.front() = link<B>();
            info_->defaultBase_ = false;
            return *this;
        }
        if (info_->hasBase_) throw ReflectionError(info_->qualifiedName() + ": second base class");
        // The base must be the first link, because TypeInfo::base() reads the front and
        // interfaces() skips it. Inserting in front keeps this true when interfaces came earlier:
        // interface<I>() and then base<B>() gives B, I.
        info_->bases_.insert(info_->bases_.begin(), link<B>());
        info_->hasBase_ = true;
        return *this;
    }

    // A base that holds until the class declares one of its own.
    template <typename B>
    ClassBuilder& defaultBase() {
        // Does nothing once there is a base, whether declared or default, so the first default
        // wins over later ones.
        if (info_->hasBase_) return *this;
        base<B>();
        // Marks the link as replaceable; without the flag, a later base() would throw.
        info_->defaultBase_ = true;
        return *this;
    }

    ClassBuilder& assembly(std::string name) {
        info_->assembly_ = std::move(name);
        return *this;
    }

    template <typename I>
    ClassBuilder& interface() {
        static_assert(std::derived_from<T, I>, "interface is not a base class of the type");
        // Appended behind the base, so member lookups go through the base first and then the
        // interfaces in order of declaration.
        info_->bases_.push_back(link<I>());
        return *this;
    }

    // Each call adds one overload, and TypeInfo::construct() picks among them by score. For an
    // aggregate, A... lists its members in order; braces refuse narrowing, so a double given for a
    // float member does not compile.
    template <typename... A>
    ClassBuilder& constructor() {
        ConstructorInfo c;
        c.params = {reflect::Arg<A>::param()...};
        c.invoke = [r = registry_](std::span<const Value> args) -> Value {
            return reflect::callWith<std::shared_ptr<T>, A...>(*r, args, [](auto&&... a) {
                // Aggregates are braced: not every compiler builds them from parentheses.
                if constexpr (std::is_aggregate_v<T>)
                    return std::make_shared<T>(T{std::forward<decltype(a)>(a)...});
                else
                    return std::make_shared<T>(std::forward<decltype(a)>(a)...);
            });
        };
        info_->constructors_.push_back(std::move(c));
        return *this;
    }

    // Member functions become instance methods, plain functions static ones. A name given
    // more than once makes overloads.
    template <typename F>
    ClassBuilder& method(std::string name, F f) {
        info_->methods_.push_back(reflect::makeMethod<T>(std::move(name), f, registry_));
        return *this;
    }

    // An instance method made of a plain function that takes the object first: adapts a member
    // whose parameter or result types reflected calls cannot carry as they are.
    template <typename F>
    ClassBuilder& extension(std::string name, F f) {
        // Unary plus turns a lambda without captures into a plain function pointer; one with
        // captures does not compile here.
        auto* function = +f;
        info_->methods_.push_back(reflect::makeExtension<T>(
            std::move(name), function, registry_,
            static_cast<typename reflect::FunctionTraits<decltype(function)>::Args*>(nullptr)));
        return *this;
    }

    // A data member (read-only when const) or, given a pointer to a variable, a static field.
    template <typename C, typename M>
    ClassBuilder& field(std::string name, M C::*member) {
        static_assert(std::derived_from<T, C>, "a field of another class than the one registered");
        FieldInfo f;
        f.name = std::move(name);
        // const is removed so that a read-only field reports the same type as a writable one.
        f.type = reflect::Arg<std::remove_const_t<M>>::param();
        const TypeRegistry* r = registry_;
        f.get = [member, r](const Value& self) {
            // The temporary shared_ptr from selfAs() lives until the end of the full expression,
            // so the object cannot die while its member is being read.
            return reflect::fieldValue<std::remove_const_t<M>>(
                reflect::selfAs<T>(self).get()->*member, *r);
        };
        if constexpr (!std::is_const_v<M>) {
            f.set = [member, r](const Value& self, const Value& value) {
                auto object = reflect::selfAs<T>(self);
                // Conversion comes before the assignment, so a value of the wrong type throws and
                // leaves the member unchanged. The converted form stays in a local because get()
                // may hand out something that refers to it.
                auto stored = reflect::Arg<M>::from(value, *r);
                object.get()->*member = reflect::Arg<M>::get(stored);
            };
        }
        info_->fields_.push_back(std::move(f));
        return *this;
    }

    // The lambdas capture the address of the variable, which must stay valid as long as the field
    // can be used. self is ignored.
    template <typename V>
    ClassBuilder& field(std::string name, V* variable) {
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = true;
        f.type = reflect::Arg<std::remove_const_t<V>>::param();
        const TypeRegistry* r = registry_;
        f.get = [variable, r](const Value&) {
            return reflect::fieldValue<std::remove_const_t<V>>(*variable, *r);
        };
        if constexpr (!std::is_const_v<V>) {
            f.set = [variable, r](const Value&, const Value& value) {
                auto stored = reflect::Arg<V>::from(value, *r);
                *variable = reflect::Arg<V>::get(stored);
            };
        }
        info_->fields_.push_back(std::move(f));
        return *this;
    }

    // A getter without arguments and an optional setter of one argument; member functions make
    // an instance property, plain functions a static one.
    template <typename G>
    ClassBuilder& property(std::string name, G getter) {
        info_->fields_.push_back(propertyOf(std::move(name), getter));
        return *this;
    }

    template <typename G, typename S>
    ClassBuilder& property(std::string name, G getter, S setter) {
        // The name is copied here because the next statement moves it away; later errors use
        // f.name.
        FieldInfo f = propertyOf(name, getter);
        MethodInfo set = reflect::makeMethod<T>(std::move(name), setter, registry_);
        // Checked when the class is registered, not on the first assignment.
        if (set.params.size() != 1) throw ReflectionError(memberName(f.name) + ": setter arity");
        // The setter gets the value as a span of one element, without copying it, and whatever the
        // setter returns is dropped.
        f.set = [invoke = std::move(set.invoke)](const Value& self, const Value& value) {
            invoke(self, std::span<const Value>(&value, 1));
        };
        info_->fields_.push_back(std::move(f));
        return *this;
    }

    // The lambda holds its own copy of the value and returns a copy on each read. No setter is
    // assigned.
    ClassBuilder& constant(std::string name, Value value) {
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = true;
        f.get = [value = std::move(value)](const Value&) { return value; };
        info_->fields_.push_back(std::move(f));
        return *this;
    }

    // Declares a value type: the interpreter stores copies of its objects, never the object.
    ClassBuilder& valueType() {
        static_assert(std::is_copy_constructible_v<T>, "a value type is copyable");
        // Allocates a new T by copy construction, so later changes to the copy do not reach the
        // original. TypeInfo::copyValue() throws for types where this was not set.
        info_->copy_ = [r = registry_](const Value& object) -> Value {
            return r->handleOf(std::make_shared<T>(*reflect::selfAs<T>(object)), true);
        };
        return *this;
    }

    // Makes the class one that objects add by class name; declare its component base too.
    ClassBuilder& component(ComponentModule module) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        // T needs a default constructor for the create function. The names are copied from the
        // TypeInfo now, and a second call replaces the earlier entry. The instance test uses
        // dynamic_cast, so objects of classes derived from T pass too.
        info_->componentClass_ = ComponentClass{
            module,
            info_->qualifiedName(),
            info_->name(),
            [] { return std::make_shared<T>(); },
            &copyComponent<T>,
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }};
        return *this;
    }

    const TypeInfo& info() const { return *info_; }

  private:
    template <typename B>
    static BaseLink link() {
        // p must be the address of a T. Going through T* lets the compiler adjust for the position
        // of B inside T: if B starts 16 bytes in, the result is p + 16. Casting the void pointer
        // straight to B* would miss that offset.
        return {typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }};
    }

    std::string memberName(const std::string& member) const {
        return info_->qualifiedName() + "." + member;
    }

    // Builds the getter as a method first, so a property gets the same conversions and object
    // checks as a call, and takes its static flag and type from that method.
    template <typename G>
    FieldInfo propertyOf(std::string name, G getter) {
        MethodInfo get = reflect::makeMethod<T>(name, getter, registry_);
        if (!get.params.empty())
            throw ReflectionError(memberName(name) + ": getter takes arguments");
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = get.isStatic;
        f.isProperty = true;
        f.type = get.result;
        // The empty argument list matches the check above that the getter has no parameters.
        f.get = [invoke = std::move(get.invoke)](const Value& self) { return invoke(self, {}); };
        return f;
    }

    // Neither pointer owns its target, so both must stay valid while the builder is in use.
    const TypeRegistry* registry_;
    TypeInfo* info_;
};

// Adds enumerators in the order of the calls.
template <typename E>
class EnumBuilder {
  public:
    explicit EnumBuilder(TypeInfo& info) : info_(&info) {}

    EnumBuilder& value(std::string name, E value) {
        // Values are held as signed 64-bit whatever the enum's underlying type, so an unsigned
        // 64-bit enumerator above 2^63 - 1 turns negative.
        info_->enumValues_.push_back({std::move(name), static_cast<std::int64_t>(value)});
        return *this;
    }

    const TypeInfo& info() const { return *info_; }

  private:
    TypeInfo* info_;
};

template <typename T>
ClassBuilder<T> TypeRegistry::define(std::string name, std::string ns) {
    static_assert(std::is_class_v<T>, "only classes are defined as classes");
    return ClassBuilder<T>(*this,
                           add(TypeKind::Class, std::move(name), std::move(ns), typeid(T), true));
}

// Lets several places add to one class: the first call defines it, and later calls with the same
// name and namespace get a builder on the same TypeInfo.
template <typename T>
ClassBuilder<T> TypeRegistry::declare(std::string name, std::string ns) {
    static_assert(std::is_class_v<T>, "only classes are declared as classes");
    const TypeInfo* known = find(typeid(T));
    if (!known) return define<T>(std::move(name), std::move(ns));
    // One C++ type has one registered identity, so reusing it under another name, namespace or
    // kind throws and names both.
    if (known->kind() != TypeKind::Class || known->name() != name || known->ns() != ns)
        throw ReflectionError("C++ type registered twice: " + known->qualifiedName() + " and " +
                              (ns.empty() ? name : ns + "." + name));
    // find() returns a const pointer, but the builder has to write to the entry.
    return ClassBuilder<T>(*this, const_cast<TypeInfo&>(*known));
}

template <typename E>
EnumBuilder<E> TypeRegistry::defineEnum(std::string name, std::string ns) {
    static_assert(std::is_enum_v<E>, "defineEnum needs an enum type");
    return EnumBuilder<E>(add(TypeKind::Enum, std::move(name), std::move(ns), typeid(E), true));
}

template <typename Sig>
const TypeInfo& TypeRegistry::defineCallback(std::string name, std::string ns) {
    using Signature = reflect::CallbackSignature<Sig>;
    // Callback types of one signature share a C++ type, so they are found by name only.
    TypeInfo& info = add(TypeKind::Callback, std::move(name), std::move(ns), typeid(Sig), false);
    // The signature is recorded as data only; no invoker is stored for a callback type.
    info.callbackParams_ = Signature::params();
    info.callbackResult_ = reflect::Result<typename Signature::Result>::param();
    return info;
}

}  // namespace engine
