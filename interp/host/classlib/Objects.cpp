/*
 * Registers the members of System.Object, the naming and equality members of System.Type, and
 * Activator.CreateInstance, with lambdas over HostObject values as their bodies. An instance
 * member gets its receiver as self and its arguments in a; the static ones leave the receiver
 * unnamed and unused. A type travels as a HostObject that holds an ICLRType pointer: typeOfValue
 * makes one for GetType, and typeOfSelf unwraps it again for the name members.
 */
#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/ICLRType_Sharp.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/ThreadContext.h"

using namespace classlib;

namespace {

// Fails as a null reference both when self holds no type pointer and when the held pointer is
// null, so callers can use the result unchecked.
ICLRType& typeOfSelf(const HostObject& self) {
    ICLRType* const* held = self.get<ICLRType*>();
    if (!held || !*held) nullReference();
    return **held;
}

// The environment's wrapper of a value's class: interpreted objects keep theirs.
HostObject typeOfValue(const HostObject& self) {
    // Tested first because an instance carries its own type, so this path needs no active thread
    // context.
    if (const auto* instance = self.get<std::shared_ptr<Kestrum_Instance>>(); instance && *instance)
        return HostObject(static_cast<ICLRType*>((*instance)->type()));
    // Other values are mapped in two steps through the active context's environment: value to
    // NativeType, then NativeType to ICLRType.
    ThreadContext* context = ThreadContext::activeContext();
    if (!context) fail(HostErrorKind::InvalidOperation, "no interpreter thread context");
    const NativeType* type = context->environment().nativeTypes().typeOf(self);
    if (!type) fail(HostErrorKind::NotSupported, "the value has no class");
    return HostObject(context->environment().GetType(*type));
}

}  // namespace

void ClassLibrary::addObjects() {
    const NativeType& object = this->object();
    const NativeType& boolean = this->boolean();
    // Interpreted constructors chain to this one and keep their object; new object() makes a
    // plain one.
    constructor(object, {}, [&object](const HostObject& self, Args&) {
        return self.isNull() ? make<LibraryObject>(object) : self;
    });
    method(object, "ToString", {}, &text(),
           [](const HostObject& self, Args&) { return HostObject::text(self.toText()); });
    method(object, "GetHashCode", {}, &int32(),
           [](const HostObject& self, Args&) { return HostObject(hashOf(self)); });
    method(object, "Equals", {&object}, &boolean,
           [](const HostObject& self, Args& a) { return HostObject(equal(self, a[0])); });
    method(object, "GetType", {}, &core("System.Type"),
           [](const HostObject& self, Args&) { return typeOfValue(self); });
    method(object, "MemberwiseClone", {}, &object, [](const HostObject& self, Args&) {
        // An interpreted object is cloned by the copy constructor of Kestrum_Instance into a new
        // shared object; other values supply their own copy.
        if (const auto* instance = self.get<std::shared_ptr<Kestrum_Instance>>();
            instance && *instance)
            return HostObject(std::make_shared<Kestrum_Instance>(**instance));
        return self.memberwiseCopy();
    });
    staticMethod(object, "Equals", {&object, &object}, &boolean,
                 [](const HostObject&, Args& a) { return HostObject(equal(a[0], a[1])); });
    staticMethod(object, "ReferenceEquals", {&object, &object}, &boolean,
                 [](const HostObject&, Args& a) {
                     // Two nulls are the same reference, null and a value are not. A value type
                     // never counts as the same reference, not even against itself.
                     return HostObject(a[0].isNull() ? a[1].isNull()
                                                     : a[0].sameAs(a[1]) && !a[0].isValueType());
                 });

    const NativeType& type = core("System.Type");
    // Interpreted calls push the handle's type themselves; the member only has to resolve.
    staticMethod(type, "GetTypeFromHandle", {&core("System.RuntimeTypeHandle")}, &type,
                 [](const HostObject&, Args& a) { return a[0]; });
    method(type, "get_FullName", {}, &text(), [](const HostObject& self, Args&) {
        return HostObject::text(typeOfSelf(self).FullName());
    });
    // Registered on MemberInfo but read through typeOfSelf, so the receiver has to be a type.
    method(core("System.Reflection.MemberInfo"), "get_Name", {}, &text(),
           [](const HostObject& self, Args&) { return HostObject::text(typeOfSelf(self).Name()); });
    method(type, "ToString", {}, &text(), [](const HostObject& self, Args&) {
        return HostObject::text(typeOfSelf(self).FullName());
    });
    // One lambda serves both operators. For two different types sameAs gives false, so op_Equality
    // returns false == true, which is false, and op_Inequality returns false == false, which is
    // true.
    for (bool same : {true, false})
        staticMethod(
            type, same ? "op_Equality" : "op_Inequality", {&type, &type}, &boolean,
            [same](const HostObject&, Args& a) { return HostObject(a[0].sameAs(a[1]) == same); });

    const NativeType& activator = define(Kind::Class, "System", "Activator", &object);
    genericMethod(activator, "CreateInstance", true, 1, 0,
                  [&activator](std::span<const NativeType* const> t) {
                      // The type argument is both the return type and the type that creates the
                      // object. The lambda keeps a reference to it, so the NativeType must outlive
                      // the method built here.
                      const NativeType& made = *t[0];
                      return std::make_shared<const NativeMethod>(
                          activator, "CreateInstance", true, Params{}, &made,
                          [&made](const HostObject&, Args&) { return made.createInstance(); });
                  });
}
