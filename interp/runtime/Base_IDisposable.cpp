/*
 * Forwards a native Dispose to the interpreted method of that name.
 */
#include "interp/runtime/Base_IDisposable.h"

#include "interp/runtime/CrossBindCall.h"

void Base_IDisposable::Dispose() const {
    CrossBindCall::callInterfaceMethod(*this, "Dispose");
}
