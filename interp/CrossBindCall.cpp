/*
 * Runs a parameterless interface member of an interpreted object for the native proxies, looking
 * the method up by name on the object's own type.
 */
#include "interp/CrossBindCall.h"

#include "interp/CrossBindProxy.h"
#include "interp/HostException.h"
#include "interp/ICLRType_Sharp.h"
#include "interp/IKestrum_Environment.h"
#include "interp/IMethod.h"
#include "interp/Kestrum_Instance.h"
#include "interp/MethodParamList.h"

HostObject CrossBindCall::callInterfaceMethod(const CrossBindProxy& proxy,
                                              const std::string& member) {
    ICLRType_Sharp& cls = *proxy.inst().type();
    ICLRType* bound = cls.env()->GetType(proxy.interfaceType());
    const auto& none = MethodParamList::constEmpty();
    // An explicit implementation is named after its interface, such as
    // "System.IDisposable.Dispose", so it is tried before the plain "Dispose".
    std::shared_ptr<IMethod> method = cls.GetMethod(bound->FullName() + "." + member, none);
    if (!method) method = cls.GetMethod(member, none);
    // The empty pointer must be caught here, as the next step calls through it.
    if (!method)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    // Logged with the dump and its frames dropped, as for every native entry.
    return method->Invoke(nullptr, HostObject(proxy.instPointer()), {}, true, true);
}
