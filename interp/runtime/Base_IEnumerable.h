#pragma once

#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostObject.h"

// The native enumerable over an interpreted one.
class Base_IEnumerable : public CrossBindProxy {
  public:
    using CrossBindProxy::CrossBindProxy;

    // The interpreted enumerator, already a native one; null when the method answers anything
    // else.
    HostObject GetEnumerator() const;
};
