#pragma once

#include <memory>

#include "interp/runtime/HostObject.h"

class IMethod;

// A method pointer: the method and, for a virtual method pointer, its target object.
class RefFunc {
  public:
    RefFunc(std::shared_ptr<IMethod> method, HostObject _this)
        : _method(std::move(method)), _this(std::move(_this)) {}

    const std::shared_ptr<IMethod>& method() const { return _method; }
    const HostObject& target() const { return _this; }

  private:
    std::shared_ptr<IMethod> _method;
    HostObject _this;
};
