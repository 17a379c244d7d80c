#pragma once

#include "interp/host/CrossBindFor.h"
#include "interp/runtime/Base_IEnumerator.h"

// Hands interpreted objects to native code as System.Collections.IEnumerator.
class CrossBind_IEnumerator : public CrossBindFor<Base_IEnumerator> {
  public:
    explicit CrossBind_IEnumerator(const NativeTypes& types)
        : CrossBindFor<Base_IEnumerator>(types, "System.Collections.IEnumerator") {}
};
