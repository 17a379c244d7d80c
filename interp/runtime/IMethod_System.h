#pragma once

#include "interp/runtime/IMethod.h"

class NativeMethod;

// A native method or constructor.
class IMethod_System : public IMethod {
  public:
    virtual const NativeMethod& method_System() const = 0;
};
