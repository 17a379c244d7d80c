/*
 * Registers the generic value type whose instances hold either a value or null. Nothing is
 * wrapped: the constructor yields the coerced value itself, so self in the methods is the plain
 * value or a null HostObject, and a null test is what tells the two states apart. The members are
 * added by the callback, which receives the constructed type and takes the value type from its
 * first type argument.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

}  // namespace

// A nullable value is held as its value or as null, which is also how it boxes.
void ClassLibrary::addValues() {
    // The callback captures this copy by value, so it does not depend on the object that addValues
    // was called on.
    ClassLibrary lib = *this;
    defineGeneric(
        Kind::ValueType, "System", "Nullable`1", &core("System.ValueType"), 1,
        [lib](const NativeType& t) {
            // The lambdas below refer to this NativeType itself, which must therefore outlive the
            // methods added here.
            const NativeType& value = *t.genericArguments()[0];
            constructor(t, {&value},
                        [&value](const HostObject&, Args& a) { return value.coerce(a[0]); });
            method(t, "get_HasValue", {}, &lib.boolean(),
                   [](const HostObject& self, Args&) { return HostObject(!self.isNull()); });
            method(t, "get_Value", {}, &value, [](const HostObject& self, Args&) {
                if (self.isNull())
                    fail(HostErrorKind::InvalidOperation, "Nullable object must have a value.");
                return self;
            });
            method(t, "GetValueOrDefault", {}, &value, [&value](const HostObject& self, Args&) {
                return self.isNull() ? value.defaultValue() : self;
            });
            method(t, "GetValueOrDefault", {&value}, &value,
                   [](const HostObject& self, Args& a) { return self.isNull() ? a[0] : self; });
            method(t, "ToString", {}, &lib.text(),
                   [](const HostObject& self, Args&) { return HostObject::text(textOf(self)); });
            // Null gets no special case here or in the two methods beside it; the helper receives
            // self as it is.
            method(t, "Equals", {&lib.object()}, &lib.boolean(),
                   [](const HostObject& self, Args& a) { return HostObject(equal(self, a[0])); });
            method(t, "GetHashCode", {}, &lib.int32(),
                   [](const HostObject& self, Args&) { return HostObject(hashOf(self)); });
        });
}
