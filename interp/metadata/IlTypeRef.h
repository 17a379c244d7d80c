#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class IlMethodRef;

// A type as the module names it: a named reference, a definition (IlTypeDef), or a type built
// in a signature (generic instance, array, generic parameter, by-ref, pointer, modifier...).
// Full names: "Ns.Name", nested "Outer/Inner", generic "List`1<System.Int32>", arrays "T[]" and
// "T[0...,0...]", generic parameters "!0" (type) and "!!0" (method), by-ref "T&", pointer "T*".
class IlTypeRef {
  public:
    enum class Kind : uint8_t {
        Definition,
        Reference,
        GenericInstance,
        Array,
        GenericParameter,
        ByReference,
        Pointer,
        Pinned,
        RequiredModifier,
        OptionalModifier,
        FunctionPointer,
        Sentinel,
    };

    struct Dimension {
        std::optional<int32_t> lowerBound;
        std::optional<uint32_t> size;
    };

    // A named reference (TypeRef row or a primitive); declaring is the enclosing type, if nested.
    IlTypeRef(std::string nameSpace, std::string name, const IlTypeRef* declaring);
    // By-ref, pointer, pinned and sentinel wrappers of an element.
    IlTypeRef(Kind kind, const IlTypeRef* element);
    // A modified element: kind is RequiredModifier or OptionalModifier.
    IlTypeRef(Kind kind, const IlTypeRef* element, const IlTypeRef* modifier);
    // A generic instance of a generic type.
    IlTypeRef(const IlTypeRef* genericType, std::vector<const IlTypeRef*> arguments);
    // An array; a single-dimensional zero-based vector has isVector set and no dimensions.
    IlTypeRef(const IlTypeRef* element, bool isVector, std::vector<Dimension> dimensions);
    // A generic parameter by position: of the type ("!n") or of the method ("!!n").
    IlTypeRef(uint32_t position, bool ofMethod);
    // A function pointer with its signature.
    explicit IlTypeRef(const IlMethodRef* signature);
    virtual ~IlTypeRef() = default;
    IlTypeRef(const IlTypeRef&) = delete;
    IlTypeRef& operator=(const IlTypeRef&) = delete;

    Kind kind() const { return kind_; }
    bool isDefinition() const { return kind_ == Kind::Definition; }
    const std::string& name() const { return name_; }
    const std::string& nameSpace() const { return nameSpace_; }
    const std::string& fullName() const { return fullName_; }
    const IlTypeRef* declaringType() const { return declaring_; }
    bool isNested() const { return declaring_ != nullptr; }
    // Element of an array, by-ref, pointer, pinned or modified type; the generic type of an
    // instance.
    const IlTypeRef* elementType() const { return element_; }
    const IlTypeRef* modifierType() const { return modifier_; }
    const std::vector<const IlTypeRef*>& genericArguments() const { return arguments_; }
    bool isVector() const { return isVector_; }
    int rank() const { return isVector_ ? 1 : static_cast<int>(dimensions_.size()); }
    const std::vector<Dimension>& dimensions() const { return dimensions_; }
    uint32_t genericPosition() const { return position_; }
    bool isMethodGenericParameter() const { return ofMethod_; }
    const IlMethodRef* functionSignature() const { return signature_; }

  protected:
    friend class IlModuleLoader;
    // For definitions, whose names are set by the loader.
    IlTypeRef() : kind_(Kind::Definition) {}
    void setNames(std::string nameSpace, std::string name, const IlTypeRef* declaring);

  private:
    Kind kind_;
    std::string nameSpace_, name_, fullName_;
    const IlTypeRef* declaring_ = nullptr;
    const IlTypeRef* element_ = nullptr;
    const IlTypeRef* modifier_ = nullptr;
    std::vector<const IlTypeRef*> arguments_;
    std::vector<Dimension> dimensions_;
    bool isVector_ = false;
    bool ofMethod_ = false;
    uint32_t position_ = 0;
    const IlMethodRef* signature_ = nullptr;
};
