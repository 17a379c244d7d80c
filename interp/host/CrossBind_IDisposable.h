#pragma once

#include "interp/host/CrossBindFor.h"
#include "interp/runtime/Base_IDisposable.h"

// Hands interpreted objects to native code as System.IDisposable.
class CrossBind_IDisposable : public CrossBindFor<Base_IDisposable> {
  public:
    explicit CrossBind_IDisposable(const NativeTypes& types)
        : CrossBindFor<Base_IDisposable>(types, "System.IDisposable") {}
};
