/*
 * Forwards GetEnumerator to the interpreted object and hands back its result only if that is an
 * IEnumerator.
 */
#include "interp/Base_IEnumerable.h"

#include "interp/CrossBindCall.h"
#include "interp/Kestrum_Instance.h"
#include "interp/NativeTypes.h"

HostObject Base_IEnumerable::GetEnumerator() const {
    HostObject result = CrossBindCall::callInterfaceMethod(*this, "GetEnumerator");
    const NativeType* enumerator = interfaceType().types().find("System.Collections.IEnumerator");
    // Works like an "as" cast: another kind of result becomes null.
    return enumerator->isInstance(result) ? result : HostObject();
}
