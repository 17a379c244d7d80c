#pragma once

#include "interp/host/CrossBindFor.h"
#include "interp/runtime/Base_IEnumerable.h"

// Hands interpreted objects to native code as System.Collections.IEnumerable.
class CrossBind_IEnumerable : public CrossBindFor<Base_IEnumerable> {
  public:
    explicit CrossBind_IEnumerable(const NativeTypes& types)
        : CrossBindFor<Base_IEnumerable>(types, "System.Collections.IEnumerable") {}
};
