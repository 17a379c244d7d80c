#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interp/runtime/ICLRType.h"

class IlTypeDef;
class Kestrum_Instance;
class ThreadContext;

// An interpreted type, defined in the loaded module.
class ICLRType_Sharp : public ICLRType {
  public:
    // The object that holds the type's static fields.
    virtual std::shared_ptr<Kestrum_Instance> staticInstance() = 0;
    // Drops the static fields and re-arms the class constructor.
    virtual void ResetStaticInstace() = 0;
    virtual bool NeedCCtor() const = 0;
    virtual void InvokeCCtor(ThreadContext& context) = 0;
    virtual const IlTypeDef& type_Kestrum() const = 0;
    // A structure or an enumeration of the module: its instances are values.
    virtual bool IsValueType() const = 0;
    // The override of _base that applies to objects of this type.
    virtual std::shared_ptr<IMethod> GetVMethod(const IMethod& _base) = 0;
    // The type's override of the root object's ToString, Equals or GetHashCode, for native code
    // that calls them; null when the type keeps the root's.
    virtual std::shared_ptr<IMethod> ObjectOverride(const std::string& name) = 0;
    // Whether t is the type's direct base or one of its direct interfaces.
    virtual bool ContainBase(const NativeType& t) const = 0;
    virtual bool HasSysBase() const = 0;
    virtual std::vector<std::string> GetMethodNames() = 0;
};
