#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interp/runtime/HostErrorKind.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/NumberType.h"

namespace engine {
class TypeInfo;
}
class NativeField;
class NativeMethod;
class NativeTypes;

// One native type as the reflection service describes it: a core-library type, a class or
// enumeration of the engine's type registry, an array or a by-reference type.
class NativeType {
  public:
    enum class Kind { Class, Interface, ValueType, Enum, Delegate, Array, ByRef };

    NativeType(const NativeTypes& types, Kind kind, std::string ns, std::string name,
               std::string assembly);
    NativeType(const NativeType&) = delete;
    NativeType& operator=(const NativeType&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& ns() const { return ns_; }
    const std::string& fullName() const { return fullName_; }
    const std::string& assembly() const { return assembly_; }
    // "System.Int32, mscorlib".
    std::string assemblyQualifiedName() const { return fullName_ + ", " + assembly_; }
    bool isEnum() const { return kind_ == Kind::Enum; }
    bool isValueType() const { return kind_ == Kind::ValueType || kind_ == Kind::Enum; }
    bool isInterface() const { return kind_ == Kind::Interface; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isByRef() const { return kind_ == Kind::ByRef; }
    // The type the numeric box stands for; IsNotNumber for everything but the primitives.
    NumberType numberType() const { return number_; }
    // The element of an array or a by-reference type.
    const NativeType* element() const { return element_; }
    // The registry's description, for registered types.
    const engine::TypeInfo* info() const { return info_; }
    // Host failures: the class they carry.
    bool isException() const { return isException_; }
    HostErrorKind errorKind() const { return errorKind_; }
    const NativeTypes& types() const { return *types_; }

    const NativeType* base() const;
    std::vector<const NativeType*> interfaces() const;
    // This type is other, one of its bases or one of the interfaces that other implements.
    bool isAssignableFrom(const NativeType& other) const;
    bool isInstance(const HostObject& value) const;

    // Public members; methods of the base types follow the type's own, a base method hidden
    // by one of the same name and parameters.
    std::vector<std::shared_ptr<const NativeMethod>> constructors() const;
    std::vector<std::shared_ptr<const NativeMethod>> methods() const;
    std::vector<std::shared_ptr<const NativeField>> fields() const;
    // The member whose parameter types are exactly these; null when none.
    std::shared_ptr<const NativeMethod> findMethod(std::string_view name,
                                                   std::span<const NativeType* const> params) const;
    std::shared_ptr<const NativeMethod> findConstructor(
        std::span<const NativeType* const> params) const;
    std::shared_ptr<const NativeField> findField(std::string_view name) const;

    // A value type's default (zero, false, a blank object); null for reference types.
    HostObject defaultValue() const;
    // Through the public parameterless constructor; a value type gives its default.
    HostObject createInstance() const;
    // The enumeration value of an integer; a refused cast for other types.
    HostObject enumValue(int64_t value) const;
    // The value as a variable of this type holds it: numbers converted to the type, value
    // types copied; a value of another type is a refused cast.
    HostObject coerce(const HostObject& value) const;

    // Generic types: a definition has an arity, an instance its definition and arguments.
    int genericArity() const { return genericArity_; }
    const NativeType* genericDefinition() const { return genericDefinition_; }
    const std::vector<const NativeType*>& genericArguments() const { return genericArguments_; }

  private:
    friend class ClassLibrary;
    friend class NativeTypes;

    void addMethod(std::shared_ptr<const NativeMethod> method) const;
    void loadRegisteredMembers() const;

    const NativeTypes* types_;
    Kind kind_;
    std::string ns_, name_, fullName_, assembly_;
    NumberType number_ = NumberType::IsNotNumber;
    const NativeType* element_ = nullptr;
    const NativeType* base_ = nullptr;
    std::vector<const NativeType*> interfaces_;
    const engine::TypeInfo* info_ = nullptr;
    int genericArity_ = 0;
    const NativeType* genericDefinition_ = nullptr;
    std::vector<const NativeType*> genericArguments_;
    // A core value type's default, where its values are objects of the library.
    std::function<HostObject()> makeDefault_;
    // A core generic definition's members of each instance.
    std::function<void(const NativeType&)> instanceMembers_;
    bool isException_ = false;
    HostErrorKind errorKind_ = HostErrorKind::Exception;
    // Members are made on first use, so types may refer to each other in any order.
    mutable bool membersLoaded_ = false;
    mutable std::vector<std::shared_ptr<const NativeMethod>> constructors_;
    mutable std::vector<std::shared_ptr<const NativeMethod>> methods_;
    mutable std::vector<std::shared_ptr<const NativeField>> fields_;
};
