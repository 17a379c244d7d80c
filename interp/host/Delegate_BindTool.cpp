/*
 * Creates delegates without a result: the shape is checked first, and a mismatch throws before
 * Delegate_Binder::Bind builds the closure.
 */
#include "interp/host/Delegate_BindTool.h"

#include "interp/host/Delegate_Binder.h"

HostObject Delegate_BindTool::CreateDele(const NativeType& deleType, ThreadContext* context,
                                         std::shared_ptr<Kestrum_Instance> _this,
                                         std::shared_ptr<IMethod> method) {
    Delegate_Binder::CheckShape(deleType, paramCount_, false);
    return Delegate_Binder::Bind(deleType, context, std::move(_this), std::move(method));
}
