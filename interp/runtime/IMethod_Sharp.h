#pragma once

#include "interp/runtime/IMethod.h"

class CodeBody;

// An interpreted method.
class IMethod_Sharp : public IMethod {
  public:
    // Null when the method has no body. Shared, so that a frame a failure left on the stack
    // keeps its body after the method's wrapper is gone.
    virtual std::shared_ptr<const CodeBody> body() const = 0;
    bool isInterpreted() const override { return true; }
};
