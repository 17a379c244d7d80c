/*
 * Registers System.Threading's Monitor and Interlocked as native methods for interpreted code.
 * With a single thread, the Monitor calls check their argument and keep no lock state, and the
 * Interlocked calls are a plain read followed by a write. A by-reference parameter is read and
 * written through its slot in the argument list.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefObj.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// Shared by the Monitor methods, so a null gate raises the same error, naming "obj", whether it is
// entered or exited.
void checkGate(const HostObject& gate) {
    if (gate.isNull()) fail(HostErrorKind::ArgumentNull, "Value cannot be null.", "obj");
}

}  // namespace

// Interpreted code runs on the main thread only: a lock has nobody to wait for.
void ClassLibrary::addThreading() {
    const NativeType& monitor = define(Kind::Class, "System.Threading", "Monitor", &object());
    const NativeType& boolean = this->boolean();
    staticMethod(monitor, "Enter", {&object()}, &none(), [](const HostObject&, Args& a) {
        checkGate(a[0]);
        return HostObject();
    });
    staticMethod(monitor, "Enter", {&object(), &byRefOf(boolean)}, &none(),
                 [](const HostObject&, Args& a) {
                     checkGate(a[0]);
                     // Set only after the gate check, so a null gate leaves the caller's flag as
                     // it was.
                     a[1] = true;
                     return HostObject();
                 });
    staticMethod(monitor, "TryEnter", {&object()}, &boolean, [](const HostObject&, Args& a) {
        checkGate(a[0]);
        // Nobody else can hold the gate, so the attempt succeeds for any gate that is not null.
        return HostObject(true);
    });
    staticMethod(monitor, "Exit", {&object()}, &none(), [](const HostObject&, Args& a) {
        checkGate(a[0]);
        return HostObject();
    });

    const NativeType& interlocked =
        define(Kind::Class, "System.Threading", "Interlocked", &object());
    // One overload set per integer width. The callbacks keep a reference to the type object, which
    // must therefore live as long as the methods registered here.
    for (NumberType n : {NumberType::INT32, NumberType::INT64}) {
        const NativeType& type = number(n);
        const NativeType& ref = byRefOf(type);
        // Converts the int64_t result to the overload's own type, writes it to the variable and
        // returns it. Increment, Decrement and Add thus return the new value, while the exchanges
        // return the old one.
        auto store = [&type](Args& a, int64_t v) {
            a[0] = type.coerce(HostObject(v));
            return a[0];
        };
        staticMethod(interlocked, "Increment", {&ref}, &type,
                     [store](const HostObject&, Args& a) { return store(a, integer(a[0]) + 1); });
        staticMethod(interlocked, "Decrement", {&ref}, &type,
                     [store](const HostObject&, Args& a) { return store(a, integer(a[0]) - 1); });
        staticMethod(interlocked, "Add", {&ref, &type}, &type, [store](const HostObject&, Args& a) {
            return store(a, integer(a[0]) + integer(a[1]));
        });
        staticMethod(interlocked, "Exchange", {&ref, &type}, &type,
                     [&type](const HostObject&, Args& a) {
                         HostObject original = type.coerce(a[0]);
                         a[0] = type.coerce(a[1]);
                         return original;
                     });
        staticMethod(interlocked, "CompareExchange", {&ref, &type, &type}, &type,
                     [&type](const HostObject&, Args& a) {
                         HostObject original = type.coerce(a[0]);
                         // The old value is returned whether or not the write happens, so a caller
                         // detects success by comparing it with the comparand. With 5 stored,
                         // value 9 and comparand 5, it stores 9 and returns 5; with comparand 4 it
                         // leaves 5 and returns 5.
                         if (integer(original) == integer(a[2])) a[0] = type.coerce(a[1]);
                         return original;
                     });
    }
    // The reference forms, which the accessors of every field-like event call.
    for (int count : {2, 3})
        genericMethod(interlocked, count == 2 ? "Exchange" : "CompareExchange", true, 1, count,
                      [&interlocked, count](std::span<const NativeType* const> t) {
                          // Builds the method for one type argument T: a reference to T, the new
                          // value and, when count is 3, the comparand.
                          const NativeType& item = *t[0];
                          Params params{&item.types().byRefOf(item), &item};
                          if (count == 3) params.push_back(&item);
                          return std::make_shared<const NativeMethod>(
                              interlocked, count == 2 ? "Exchange" : "CompareExchange", true,
                              params, &item, [count](const HostObject&, Args& a) {
                                  // Taken before the write, since the assignment below replaces
                                  // what the slot holds.
                                  HostObject original = a[0];
                                  if (count == 2 || original.sameAs(a[2])) a[0] = a[1];
                                  return original;
                              });
                      });
}
