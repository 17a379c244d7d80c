#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/HostErrorKind.h"
#include "interp/runtime/NativeType.h"

// The interpreter's reflection service: the core-library types it knows itself, and every class
// and enumeration of the engine's one type registry, described as native types. Lookups and the
// conversions between host objects and the registry's values go through here.
class NativeTypes {
  public:
    static constexpr const char* coreAssembly = "mscorlib";
    static constexpr const char* clientAssembly = "Client";

    explicit NativeTypes(const engine::TypeRegistry& registry);
    NativeTypes(const NativeTypes&) = delete;
    NativeTypes& operator=(const NativeTypes&) = delete;

    const engine::TypeRegistry& registry() const { return *registry_; }

    // A name without an assembly part is looked for in the client's types first, then in the
    // core library; "T[]" and "T&" are the array and by-reference types of T. Null when absent.
    const NativeType* find(std::string_view name) const;
    const NativeType* findIn(std::string_view name, std::string_view assembly) const;
    // Every core-library type, then every registered type, in registration order.
    std::vector<const NativeType*> all() const;

    const NativeType& of(const engine::TypeInfo& info) const;
    const NativeType& arrayOf(const NativeType& element) const;
    const NativeType& byRefOf(const NativeType& element) const;
    // The multi-dimensional array type of a rank ("System.Int32[0...,0...]" names rank 2).
    const NativeType& gridOf(const NativeType& element, int rank) const;
    // A generic definition (List`1, Dictionary`2) instantiated with its type arguments; an
    // argument failure when their count differs from its arity.
    const NativeType& instantiate(const NativeType& definition,
                                  std::vector<const NativeType*> arguments) const;
    // The declared type of a registry parameter, field or result.
    const NativeType& ofParam(const engine::ParamType& param) const;

    const NativeType& object() const { return *object_; }
    const NativeType& string() const { return *string_; }
    const NativeType& voidType() const { return *void_; }
    const NativeType& delegate() const { return *delegate_; }
    // The type that carries objects of interpreted classes and structures.
    const NativeType& kestrumInstance() const { return *kestrumInstance_; }
    // The primitive of a box type (BOOL is System.Boolean); null for ENUM and IsNotNumber.
    const NativeType* number(NumberType type) const;
    const NativeType& exception(HostErrorKind kind) const;

    // The run-time type of a value; null for null and for the interpreter's own values.
    const NativeType* typeOf(const HostObject& value) const;
    engine::Value toValue(const HostObject& value) const;
    HostObject fromValue(const engine::Value& value, const NativeType& declared) const;

  private:
    friend class ClassLibrary;

    NativeType& addCore(NativeType::Kind kind, std::string ns, std::string name,
                        const NativeType* base);
    const NativeType& core(const std::string& fullName) const;
    const NativeType* findCore(std::string_view name) const;
    // The type of that name without an assembly part, whichever library declares it.
    const NativeType* findAnyAssembly(std::string_view plain) const;
    const NativeType* findClient(std::string_view name) const;
    void addCoreTypes();
    // The bound interfaces' members.
    void addInterfaceMembers();
    // IEnumerable<T> and IEnumerator<T>: the element-typed members over the proxies.
    void addGenericInterfaceMembers(const NativeType& type) const;
    const NativeType* findGeneric(std::string_view name) const;
    // The registered callback type of a native signature; the base delegate type when none
    // or several carry it.
    const NativeType& callbackOf(std::type_index signature) const;

    const engine::TypeRegistry* registry_;
    std::vector<std::unique_ptr<NativeType>> coreTypes_;
    std::map<std::string, NativeType*, std::less<>> coreByName_;
    // The core types that calls ask for on every argument and result, found once.
    const NativeType* object_ = nullptr;
    const NativeType* string_ = nullptr;
    const NativeType* void_ = nullptr;
    const NativeType* delegate_ = nullptr;
    const NativeType* kestrumInstance_ = nullptr;
    std::vector<const NativeType*> numbers_;
    mutable std::unordered_map<const engine::TypeInfo*, std::unique_ptr<NativeType>> registered_;
    mutable std::unordered_map<const NativeType*, std::unique_ptr<NativeType>> arrays_;
    mutable std::unordered_map<const NativeType*, std::unique_ptr<NativeType>> byRefs_;
    mutable std::map<std::pair<const NativeType*, int>, std::unique_ptr<NativeType>> grids_;
    mutable std::map<std::pair<const NativeType*, std::vector<const NativeType*>>,
                     std::unique_ptr<NativeType>>
        generics_;
};
