#pragma once

#include <string>

#include "interp/runtime/HostObject.h"

class CrossBindProxy;

// Calls the interpreted object's implementation of a member of the proxy's interface.
class CrossBindCall {
  public:
    // The explicit implementation ("System.IDisposable.Dispose") first, then a public method of
    // the plain name; neither is a null-reference failure.
    static HostObject callInterfaceMethod(const CrossBindProxy& proxy, const std::string& member);
};
