#pragma once

#include <memory>

#include "interp/runtime/ICLRType.h"

class IMethod_System;

// A native type.
class ICLRType_System : public ICLRType {
  public:
    // A native delegate of the delegate type over a native method, bound to _this unless the
    // method is static; the delegate keeps the method wrapper.
    virtual HostObject CreateDelegate(const NativeType& deletype, const HostObject& _this,
                                      std::shared_ptr<IMethod_System> _method) = 0;
};
