#pragma once

#include "interp/IMethod.h"

class CodeBody;

// An interpreted method.
class IMethod_Sharp : public IMethod {
  public:
    // Null when the method has no body.
    virtual const CodeBody* body() const = 0;
};
