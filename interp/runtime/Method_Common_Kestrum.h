#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "interp/runtime/IMethod_Sharp.h"
#include "interp/runtime/MethodParamList.h"

class ICLRType_Sharp;
class IlMethodDef;
class Type_Common_Kestrum;

// A method of an interpreted type: the one road into interpreted code. It dispatches virtual
// calls to the override, makes the object for constructors and hands results that native code
// expects as a cross-bound interface over as that interface.
class Method_Common_Kestrum final : public IMethod_Sharp {
  public:
    // A null method fails with "not allow null method.".
    Method_Common_Kestrum(Type_Common_Kestrum& type, const IlMethodDef* method);
    ~Method_Common_Kestrum() override;

    // Prepared on first request; a failed preparation keeps nothing and is tried again.
    std::shared_ptr<const CodeBody> body() const override { return preparedBody(); }
    bool bodyPrepared() const { return body_ != nullptr; }
    const std::shared_ptr<const CodeBody>& preparedBody() const {
        if (!body_) prepareBody();
        return body_;
    }
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params) override;
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params, bool bVisual) override;
    // Writes the context's dump as an error line when the call fails.
    HostObject Invoke(ThreadContext* context, const HostObject& _this,
                      std::span<const HostObject> _params, bool bVisual, bool autoLogDump) override;
    bool isStatic() const override { return isStatic_; }
    std::string Name() const override;
    ICLRType* DeclaringType() const override;
    ICLRType* ReturnType() const override { return returnType_; }
    const MethodParamList& ParamList() const override { return paramList_; }
    Method_Common_Kestrum* interpreted() override { return this; }
    void setReturnType(ICLRType* type) {
        returnType_ = type;
        formsKnown_ = false;
    }
    void setParamList(MethodParamList list) {
        paramList_ = std::move(list);
        formsKnown_ = false;
    }
    const IlMethodDef& method_Kestrum() const { return *method_; }
    const std::string& name() const;

    // The steps of Invoke, for the dispatch loop that runs interpreted calls itself. What a
    // call through this method runs: the receiver's override for a virtual call, else this
    // method; a virtual call on null fails.
    IMethod& callTarget(const HostObject& _this, bool bVisual);
    bool isCtor() const { return isCtor_; }
    // A constructor's receiver: the object it fills, else a new one.
    HostObject receiverFor(const HostObject& _this) const;
    // A result that native code expects as a cross-bound interface, as that interface.
    HostObject crossBound(ThreadContext& context, const HostObject& result) const;
    // Parameter i is single precision: a number passed to it is rounded.
    bool singleParam(std::size_t i) const {
        if (i >= 64) return singleParamOutside(i);
        if (!formsKnown_) learnForms();
        return (singleParams_ >> i) & 1;
    }
    // All parameters and the result are numbers (or there is no result).
    bool numbersOnly() const;
    static bool numbersOnly(const IMethod& method);

  private:
    void prepareBody() const;
    void learnForms() const;
    bool singleParamOutside(std::size_t i) const;

    // The override for objects of that type; null when this method applies itself.
    // Null where the receiver type keeps this method; the map below holds what it gives.
    IMethod* overrideFor(ICLRType_Sharp& receiverType);

    Type_Common_Kestrum* declaringType_;
    const IlMethodDef* method_;
    ICLRType* returnType_ = nullptr;
    MethodParamList paramList_;
    bool isCtor_;
    bool isStatic_;
    mutable std::shared_ptr<const CodeBody> body_;
    // Read from the parameter and result types on first use.
    mutable bool formsKnown_ = false;
    mutable bool numbersOnly_ = false;
    mutable uint64_t singleParams_ = 0;
    // Overrides by receiver type: a wrapper made per call would prepare its body per call. They
    // are overrides in derived classes only, so wrappers never keep each other alive in a ring.
    std::unordered_map<const ICLRType_Sharp*, std::shared_ptr<IMethod>> overrides_;
};
