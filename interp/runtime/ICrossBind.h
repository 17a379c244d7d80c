#pragma once

#include "interp/runtime/HostObject.h"

class Kestrum_Instance;
class NativeType;

// Lets an interpreted object stand in for a native interface.
class ICrossBind {
  public:
    virtual ~ICrossBind() = default;
    // The native interface the binding serves.
    virtual const NativeType* Type() const = 0;
    // A native object implementing that interface over the interpreted instance.
    virtual HostObject CreateBind(Kestrum_Instance& inst) = 0;
};
