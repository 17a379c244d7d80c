#pragma once

#include "interp/runtime/CrossBindProxy.h"

// The native disposable over an interpreted one.
class Base_IDisposable : public CrossBindProxy {
  public:
    using CrossBindProxy::CrossBindProxy;

    void Dispose() const;
};
