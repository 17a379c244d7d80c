#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "interp/HostObject.h"

class NativeType;

// A public native method or constructor. Arguments are passed in an array that the call may
// change: by-reference parameters leave their new values there.
class NativeMethod {
  public:
    using Call = std::function<HostObject(const HostObject& self, std::vector<HostObject>& args)>;

    NativeMethod(const NativeType& declaring, std::string name, bool isStatic,
                 std::vector<const NativeType*> params, const NativeType* result, Call call);

    const std::string& name() const { return name_; }
    bool isStatic() const { return isStatic_; }
    bool isConstructor() const { return name_ == ".ctor"; }
    const NativeType& declaringType() const { return *declaring_; }
    const std::vector<const NativeType*>& parameters() const { return params_; }
    // Absent for constructors.
    const NativeType* returnType() const { return result_; }
    bool hasParameters(std::span<const NativeType* const> types) const;

    // An argument-count mismatch is an argument failure; the member's own failures pass.
    HostObject invoke(const HostObject& self, std::vector<HostObject>& args) const;

  private:
    const NativeType* declaring_;
    std::string name_;
    bool isStatic_;
    std::vector<const NativeType*> params_;
    const NativeType* result_;
    Call call_;
};
