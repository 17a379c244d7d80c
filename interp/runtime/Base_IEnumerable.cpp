/*
 * Calls the interpreted GetEnumerator by name and passes the result on only if it is an instance
 * of the registered System.Collections.IEnumerator type.
 */
#include "interp/runtime/Base_IEnumerable.h"

#include "interp/runtime/CrossBindCall.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeTypes.h"

HostObject Base_IEnumerable::GetEnumerator() const {
    HostObject result = CrossBindCall::callInterfaceMethod(*this, "GetEnumerator");
    const NativeType* enumerator = interfaceType().types().find("System.Collections.IEnumerator");
    return enumerator->isInstance(result) ? result : HostObject();
}
