#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/reflect/ComponentClass.h"
#include "engine/reflect/Value.h"

namespace engine {

class TypeRegistry;

enum class TypeKind { Class, Enum, Callback };

// What a parameter, field or result accepts. Object and enum kinds name their C++ type.
enum class ParamKind { Any, Bool, Int, Float, Text, Object, Array, Function, Void };

struct ParamType {
    ParamKind kind = ParamKind::Any;
    std::type_index cppType = typeid(void);
    // Objects and functions passed as pointers or handles may be null.
    bool nullable = false;
    // Numbers: the exact C++ type (int, unsigned char, float...), for callers that keep widths.
    std::type_index number = typeid(void);

    bool operator==(const ParamType&) const = default;
    std::string describe(const TypeRegistry& registry) const;
};

using Invoker = std::function<Value(const Value& self, std::span<const Value> args)>;

struct MethodInfo {
    std::string name;
    bool isStatic = false;
    std::vector<ParamType> params;
    ParamType result;
    Invoker invoke;
};

struct ConstructorInfo {
    std::vector<ParamType> params;
    std::function<Value(std::span<const Value> args)> invoke;
};

// Fields and properties alike: both read and write as variables.
struct FieldInfo {
    std::string name;
    bool isStatic = false;
    bool isProperty = false;
    ParamType type;
    std::function<Value(const Value& self)> get;
    std::function<void(const Value& self, const Value& value)> set;  // empty when read-only

    bool readOnly() const { return !set; }
};

struct EnumValue {
    std::string name;
    std::int64_t value = 0;
};

// A registered base class or interface and the pointer adjustment that reaches it.
struct BaseLink {
    std::type_index type;
    void* (*upcast)(void*);
};

// How well arguments fit a parameter list: -1 when they do not, higher for a closer fit.
int overloadScore(std::span<const ParamType> params, std::span<const Value> args);

// One registered native type: a class, an enum or a callback type.
class TypeInfo {
  public:
    TypeInfo(const TypeRegistry& registry, TypeKind kind, std::string name, std::string ns,
             std::type_index cppType);

    TypeKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& ns() const { return ns_; }
    // "ns.name", or the bare name in the global namespace.
    const std::string& qualifiedName() const { return qualifiedName_; }
    std::type_index cppType() const { return cppType_; }
    // The library that declares the type, for lookups that name one; empty for the program.
    const std::string& assembly() const { return assembly_; }
    const TypeRegistry& registry() const { return *registry_; }

    // Links are resolved on use, so a base may be registered after its derived classes.
    const TypeInfo* base() const;
    std::vector<const TypeInfo*> interfaces() const;
    bool isA(std::type_index type) const;
    bool isA(const TypeInfo* type) const { return type && isA(type->cppType()); }
    // A pointer to an object of this type, adjusted to the registered base or interface.
    void* upcast(void* object, std::type_index target) const {
        return cppType_ == target ? object : upcastToBase(object, target);
    }

    const std::vector<ConstructorInfo>& constructors() const { return constructors_; }
    const std::vector<MethodInfo>& methods() const { return methods_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<EnumValue>& enumValues() const { return enumValues_; }
    // Callback types: the signature of the callback.
    const std::vector<ParamType>& callbackParams() const { return callbackParams_; }
    const ParamType& callbackResult() const { return callbackResult_; }
    // Classes declared as value types: copied member-wise when stored.
    bool isValueType() const { return static_cast<bool>(copy_); }
    // A new owning object with the contents of one of this type; throws for a reference type.
    Value copyValue(const Value& object) const;
    // Component classes that objects add by class name: their module and factory; else null.
    const ComponentClass* componentClass() const {
        return componentClass_ ? &*componentClass_ : nullptr;
    }

    // Members reachable on this type, inherited ones included: nearest class first, a base
    // overload hidden by one with the same parameters in a derived class.
    std::vector<const MethodInfo*> findMethods(std::string_view name) const;
    std::map<std::string, std::vector<const MethodInfo*>, std::less<>> allMethods() const;
    const FieldInfo* findField(std::string_view name) const;
    std::vector<const FieldInfo*> allFields() const;
    const EnumValue* findEnumValue(std::string_view name) const;

    // Picks the best overload for the arguments; null when none fits.
    static const MethodInfo* pickOverload(std::span<const MethodInfo* const> overloads,
                                          std::span<const Value> args);
    // Reflected calls by name; a ReflectionError names the type and member when they fail.
    Value construct(std::span<const Value> args) const;
    Value invoke(std::string_view method, const Value& self, std::span<const Value> args) const;
    Value get(std::string_view field, const Value& self) const;
    void set(std::string_view field, const Value& self, const Value& value) const;

    // "Type.member: " in front of an error message.
    std::string memberError(std::string_view member, std::string_view message) const;
    // Why no overload fits, listing the argument kinds and the candidates.
    std::string noOverloadMessage(std::string_view member,
                                  std::span<const std::vector<ParamType>* const> candidates,
                                  std::span<const Value> args) const;

  private:
    template <typename>
    friend class ClassBuilder;
    template <typename>
    friend class EnumBuilder;
    friend class TypeRegistry;

    void* upcastToBase(void* object, std::type_index target) const;
    void collectMethods(std::string_view name, std::vector<const MethodInfo*>& out) const;

    const TypeRegistry* registry_;
    TypeKind kind_;
    std::string name_;
    std::string ns_;
    std::string qualifiedName_;
    std::string assembly_;
    std::type_index cppType_;
    std::vector<BaseLink> bases_;  // the base class first, then interfaces
    bool hasBase_ = false;
    // A base given only as a default (engine::Component for component classes): a declared
    // base replaces it.
    bool defaultBase_ = false;
    std::vector<ConstructorInfo> constructors_;
    std::vector<MethodInfo> methods_;
    std::vector<FieldInfo> fields_;
    std::vector<EnumValue> enumValues_;
    std::vector<ParamType> callbackParams_;
    ParamType callbackResult_;
    std::optional<ComponentClass> componentClass_;
    std::function<Value(const Value&)> copy_;
};

}  // namespace engine
