/*
 * Runs a member of a native interface on the interpreted object behind a proxy, finding the method
 * by name in that object's class.
 */
#include "interp/runtime/CrossBindCall.h"

#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/MethodParamList.h"

HostObject CrossBindCall::callInterfaceMethod(const CrossBindProxy& proxy,
                                              const std::string& member) {
    ICLRType_Sharp& cls = *proxy.inst().type();
    // bound supplies the full interface name that prefixes an explicit implementation's name.
    ICLRType* bound = cls.env()->GetType(proxy.interfaceType());
    // Both look-ups pass this empty parameter list, matching the empty arguments given to Invoke:
    // a member that takes parameters would need both changed.
    const auto& none = MethodParamList::constEmpty();
    std::shared_ptr<IMethod> method = cls.GetMethod(bound->FullName() + "." + member, none);
    if (!method) method = cls.GetMethod(member, none);
    if (!method)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    // Logged with the dump and its frames dropped, as for every native entry.
    return method->Invoke(nullptr, HostObject(proxy.instPointer()), {}, true, true);
}
