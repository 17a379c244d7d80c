#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interp/runtime/HostObject.h"

class NativeType;

// A public native method or constructor. Arguments are passed in an array that the call may
// change: by-reference parameters leave their new values there.
class NativeMethod {
  public:
    using Call = std::function<HostObject(const HostObject& self, std::vector<HostObject>& args)>;
    // Makes the method of a generic definition for its type arguments.
    using Instantiate = std::function<std::shared_ptr<const NativeMethod>(
        std::span<const NativeType* const> typeArguments)>;

    NativeMethod(const NativeType& declaring, std::string name, bool isStatic,
                 std::vector<const NativeType*> params, const NativeType* result, Call call);

    const std::string& name() const { return name_; }
    bool isStatic() const { return isStatic_; }
    bool isConstructor() const { return constructor_; }
    const NativeType& declaringType() const { return *declaring_; }
    const std::vector<const NativeType*>& parameters() const { return params_; }
    // Absent for constructors.
    const NativeType* returnType() const { return result_; }
    bool hasParameters(std::span<const NativeType* const> types) const;

    // Generic method definitions: how many type arguments they take, 0 for other methods.
    int genericArity() const { return genericArity_; }
    void makeGeneric(int arity, Instantiate instantiate);
    // An argument failure when the count differs from the arity.
    std::shared_ptr<const NativeMethod> instantiate(
        std::span<const NativeType* const> typeArguments) const;

    // An argument-count mismatch is an argument failure; the member's own failures pass.
    HostObject invoke(const HostObject& self, std::vector<HostObject>& args) const;

  private:
    // Whether the receiver may reach the member at all.
    bool takes(const HostObject& self) const;

    const NativeType* declaring_;
    std::string name_;
    bool isStatic_;
    // Read on every call, so the name is compared once.
    bool constructor_;
    std::vector<const NativeType*> params_;
    const NativeType* result_;
    Call call_;
    int genericArity_ = 0;
    Instantiate instantiate_;
};
