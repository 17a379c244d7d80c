#pragma once

#include <memory>
#include <string>

#include "interp/runtime/IMethod_System.h"
#include "interp/runtime/MethodParamList.h"

// A native method or constructor as interpreted code sees it: the one road from interpreted
// code into native code. It fixes numbers of the wrong signedness or kind, passes by-reference
// slots and writes them back, and concatenates texts by the interpreter's own rule.
class Method_Common_System : public IMethod_System {
  public:
    // A null method fails with "not allow null method.".
    Method_Common_System(ICLRType& declaringType, std::shared_ptr<const NativeMethod> method);

    const NativeMethod& method_System() const override { return *method_; }
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params) override;
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params, bool bVisual) override;
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params, bool bVisual, bool autoLogDump) override;
    bool isStatic() const override;
    std::string Name() const override;
    ICLRType* DeclaringType() const override { return declaringType_; }
    ICLRType* ReturnType() const override { return returnType_; }
    const MethodParamList& ParamList() const override { return paramList_; }
    bool invokesDelegate() const override { return delegateInvoke_ || callbackInvoke_; }
    // Of a registered callback type, which runs natively where it does not enter the method.
    bool invokesCallback() const { return callbackInvoke_; }
    Method_Common_System* native() override { return this; }
    // Invoke with a list that the caller gives up: numbers are fixed where they lie instead of
    // in a copy. The list's entries are left changed.
    HostObject InvokeInPlace(ThreadContext* context, const HostObject& _this,
                             std::vector<HostObject>& args);

  private:
    HostObject construct(std::span<const HostObject> args) const;
    // A delegate from a target and a method pointer; no native constructor runs.
    HostObject delegateOver(std::span<const HostObject> args) const;
    HostObject call(const HostObject& target, std::span<const HostObject> args) const;
    // The object an instance call reaches: an interpreted object standing for the native type
    // that declares the method goes as a new proxy of that type's cross-binding, else as its
    // native base object, else as itself.
    HostObject targetOf(ThreadContext* context, const HostObject& _this) const;
    bool isStringConcat() const;

    ICLRType* declaringType_;
    std::shared_ptr<const NativeMethod> method_;
    ICLRType* returnType_ = nullptr;
    MethodParamList paramList_;
    bool delegateInvoke_ = false;
    bool callbackInvoke_ = false;
    // The name read once: every call asks whether it is the text concatenation.
    bool namedConcat_ = false;
};
