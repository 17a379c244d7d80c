#pragma once

#include "interp/host/IDelegate_BindTool.h"

// Delegates with a result, of a fixed number of parameters (0 to 4); the result reaches the
// native caller in the delegate's declared result type.
class Delegate_BindTool_Ret : public IDelegate_BindTool {
  public:
    explicit Delegate_BindTool_Ret(int paramCount) : paramCount_(paramCount) {}

    HostObject CreateDele(const NativeType& deleType, ThreadContext* context,
                          std::shared_ptr<Kestrum_Instance> _this,
                          std::shared_ptr<IMethod> method) override;

  private:
    int paramCount_;
};
