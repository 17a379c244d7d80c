#pragma once

#include <span>
#include <string>

#include "interp/runtime/HostObject.h"

class ICLRType;
class Method_Common_Kestrum;
class Method_Common_System;
class MethodParamList;
class ThreadContext;

// A method of either kind.
class IMethod {
  public:
    virtual ~IMethod() = default;
    virtual HostObject Invoke(ThreadContext* context, const HostObject& _this,
                              std::span<const HostObject> _params) = 0;
    virtual HostObject Invoke(ThreadContext* context, const HostObject& _this,
                              std::span<const HostObject> _params, bool bVisual) = 0;
    virtual HostObject Invoke(ThreadContext* context, const HostObject& _this,
                              std::span<const HostObject> _params, bool bVisual,
                              bool autoLogDump) = 0;
    virtual bool isStatic() const = 0;
    virtual std::string Name() const = 0;
    virtual ICLRType* DeclaringType() const = 0;
    virtual ICLRType* ReturnType() const = 0;
    virtual const MethodParamList& ParamList() const = 0;
    // The interpreted method this is, for the call paths that run per call (no cast there).
    virtual Method_Common_Kestrum* interpreted() { return nullptr; }
    // The same for a native method.
    virtual Method_Common_System* native() { return nullptr; }
    virtual bool isInterpreted() const { return false; }
    // The Invoke of a core-library delegate type or of a registered callback type: the dispatch
    // loop may run it as a call of the delegate's interpreted method.
    virtual bool invokesDelegate() const { return false; }
};
