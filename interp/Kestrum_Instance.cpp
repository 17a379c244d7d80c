/*
 * Keeps the delegates made for an instance, so asking again for the same method returns the first
 * one.
 */
#include "interp/Kestrum_Instance.h"

HostObject Kestrum_Instance::GetDelegate(ThreadContext*, const NativeType& deleType,
                                         const std::shared_ptr<IMethod>& method,
                                         const DelegateMaker& makeDelegate) {
    auto it = delegates_.find(method);
    if (it != delegates_.end()) return it->second;
    // If the maker throws, nothing is cached.
    HostObject made = makeDelegate(deleType, *this, *method);
    delegates_.emplace(method, made);
    return made;
}
