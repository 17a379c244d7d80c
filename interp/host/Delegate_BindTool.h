#pragma once

#include "interp/host/IDelegate_BindTool.h"

// Delegates without a result, of a fixed number of parameters (0 to 4).
class Delegate_BindTool : public IDelegate_BindTool {
  public:
    explicit Delegate_BindTool(int paramCount) : paramCount_(paramCount) {}

    HostObject CreateDele(const NativeType& deleType, ThreadContext* context,
                          std::shared_ptr<Kestrum_Instance> _this,
                          std::shared_ptr<IMethod> method) override;

  private:
    int paramCount_;
};
