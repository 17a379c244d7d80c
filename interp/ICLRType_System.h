/*
 * Extends the type interface with binding a native method to a target as a delegate.
 */
#pragma once

#include "interp/ICLRType.h"

class IMethod_System;

// A native type.
class ICLRType_System : public ICLRType {
  public:
    virtual HostObject CreateDelegate(const NativeType& deletype, const HostObject& _this,
                                      IMethod_System& _method) = 0;
};
