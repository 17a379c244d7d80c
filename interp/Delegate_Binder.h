#pragma once

#include <memory>

#include "interp/HostObject.h"

class IMethod;
class NativeType;

// Native delegates over interpreted methods: native code calls them as any callback of their
// delegate type, and gets the method's result in that type's declared result type.
class Delegate_Binder {
  public:
    // instance is null for a static method. The delegate type must be a registered callback
    // type of at most four parameters.
    static HostObject MakeDelegate(const NativeType& deleType,
                                   std::shared_ptr<Kestrum_Instance> instance,
                                   std::shared_ptr<IMethod> method);
    // An interpreted result as a value of the declared type: number boxes and native numbers
    // become that number type (true stays a bool, a character a char); null stays null.
    static HostObject ResultAs(const NativeType& declared, const HostObject& result);
};
