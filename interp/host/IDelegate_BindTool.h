#pragma once

#include <memory>

#include "interp/runtime/HostObject.h"

class IMethod;
class Kestrum_Instance;
class NativeType;
class ThreadContext;

// Makes native delegates of one delegate shape over interpreted methods.
class IDelegate_BindTool {
  public:
    virtual ~IDelegate_BindTool() = default;
    // A delegate of deleType whose calls run the method on the instance (null for a static
    // method); a delegate type of another shape is refused.
    virtual HostObject CreateDele(const NativeType& deleType, ThreadContext* context,
                                  std::shared_ptr<Kestrum_Instance> _this,
                                  std::shared_ptr<IMethod> method) = 0;
};
