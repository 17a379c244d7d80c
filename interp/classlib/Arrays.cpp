/*
 * Registers the array members that interpreted code can call: the length getter, an empty array,
 * in-place reversal and the resolvable InitializeArray entry. Plain members are entered with their
 * handler at once, while generic ones are entered with a builder that makes a NativeMethod for the
 * type arguments it is given.
 */
#include <algorithm>

#include "interp/HostArray.h"
#include "interp/NativeTypes.h"
#include "interp/classlib/ClassLibrary.h"
#include "interp/classlib/Library.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

}  // namespace

void ClassLibrary::addArrays() {
    const NativeType& array = core("System.Array");
    // Interpreted calls fill the array themselves; the member only has to resolve.
    staticMethod(core("System.Runtime.CompilerServices.RuntimeHelpers"), "InitializeArray",
                 {&array, &core("System.RuntimeFieldHandle")}, &none(),
                 [](const HostObject&, Args&) { return HostObject(); });
    // The builder captures a copy of this ClassLibrary, so it does not depend on the registering
    // object staying alive.
    genericMethod(array, "Empty", true, 1, 0,
                  [lib = *this, &array](std::span<const NativeType* const> t) {
                      // Refers to the NativeType itself, not to the span's slot, so the inner
                      // handler may keep it after the span is gone.
                      const NativeType& element = *t[0];
                      return std::make_shared<const NativeMethod>(
                          array, "Empty", true, Params{}, &lib.arrayOf(element),
                          [&element](const HostObject&, Args&) {
                              // A new zero-length array on every call, so two results are distinct
                              // objects.
                              return HostObject(std::make_shared<HostArray>(element, 0));
                          });
                  });
    method(array, "get_Length", {}, &int32(), [](const HostObject& self, Args&) {
        return HostObject(static_cast<int32_t>(held<HostArray>(self).size()));
    });
    // Works on the caller's own cells through a reference: {1, 2, 3} becomes {3, 2, 1} and no
    // result is given. It captures nothing, so the plain and the generic overload can share it.
    auto reverse = [](const HostObject&, Args& a) {
        auto& items = held<HostArray>(a[0]).items();
        std::reverse(items.begin(), items.end());
        return HostObject();
    };
    staticMethod(array, "Reverse", {&array}, &none(), reverse);
    genericMethod(array, "Reverse", true, 1, 1,
                  [lib = *this, &array, reverse](std::span<const NativeType* const> t) {
                      return std::make_shared<const NativeMethod>(array, "Reverse", true,
                                                                  Params{&lib.arrayOf(*t[0])},
                                                                  &lib.none(), reverse);
                  });
}
