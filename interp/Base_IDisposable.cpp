/*
 * Forwards a native Dispose call to the interpreted object behind the proxy.
 */
#include "interp/Base_IDisposable.h"

#include "interp/CrossBindCall.h"

void Base_IDisposable::Dispose() const {
    CrossBindCall::callInterfaceMethod(*this, "Dispose");
}
