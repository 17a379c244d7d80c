#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/runtime/ICLRType_Sharp.h"

class IlMethodDef;

// A type of the loaded module as the interpreter sees it: a class, structure, interface or
// enumeration. Objects of classes and structures are carried as Kestrum_Instance, values of
// enumerations as their underlying integer. Method and field wrappers are made on every lookup.
class Type_Common_Kestrum : public ICLRType_Sharp {
  public:
    // Fails when the definition derives from a native class other than the three roots.
    Type_Common_Kestrum(IKestrum_Environment& env, const IlTypeDef& type);

    IKestrum_Environment* env() const override { return env_; }
    std::string Name() const override;
    std::string FullName() const override;
    std::string FullNameWithAssembly() const override;
    const NativeType* TypeForSystem() const override;
    // Exact parameter types; an enumeration parameter takes any argument of its carrier.
    std::shared_ptr<IMethod> GetMethod(const std::string& funcname,
                                       const MethodParamList& types) override;
    std::vector<std::shared_ptr<IMethod>> GetMethods(const std::string& funcname) override;
    std::vector<std::shared_ptr<IMethod>> GetAllMethods() override;
    HostObject InitObj() override;
    // Generic methods of interpreted types are not looked up.
    std::shared_ptr<IMethod> GetMethodT(const std::string&, const MethodParamList&,
                                        const MethodParamList&) override {
        return nullptr;
    }
    // Own fields only.
    std::shared_ptr<IField> GetField(const std::string& name) override;
    std::vector<std::string> GetFieldNames() override;
    // The object's type, one of its base types, or an interface that one of them lists.
    bool IsInst(const HostObject& obj) override;
    // Makes and registers a new wrapper on every call.
    ICLRType* GetNestType(IKestrum_Environment* env, const std::string& fullname) override;
    const std::vector<ICLRType*>& SubTypes() const override { return subTypes_; }
    bool IsEnum() const override { return isEnum_; }
    bool IsValueType() const override { return valueType_; }

    std::shared_ptr<Kestrum_Instance> staticInstance() override;
    // The same, without a count: static field accesses read it on every run.
    Kestrum_Instance& statics();
    void ResetStaticInstace() override;
    bool NeedCCtor() const override { return needCCtor_; }
    void InvokeCCtor(ThreadContext& context) override;
    const IlTypeDef& type_Kestrum() const override { return *type_; }
    // When nothing below _base's type overrides it, the result points at _base without owning it.
    std::shared_ptr<IMethod> GetVMethod(const IMethod& _base) override;
    // Looked up once per name: native code calls these per key and per text.
    std::shared_ptr<IMethod> ObjectOverride(const std::string& name) override;
    bool ContainBase(const NativeType& t) const override;
    bool HasSysBase() const override { return hasSysBase_; }
    std::vector<std::string> GetMethodNames() override;

    // Overload resolution by inheritance distance of the carrier types.
    std::shared_ptr<IMethod> GetMethodOverloaded(const std::string& funcname,
                                                 const MethodParamList& types);
    static int32_t GetInheritanceDistance(const NativeType& baseClass, const NativeType& subClass);

    // The interpreted base type; null for the native roots.
    ICLRType* BaseType() const { return baseType_; }
    // The directly listed interfaces; absent when none are listed and for interfaces.
    const std::optional<std::vector<ICLRType*>>& Interfaces() const { return interfaces_; }

  private:
    void readBase();
    void readInterfaces();
    // Null for a parameter whose type cannot be resolved (a generic parameter).
    ICLRType* parameterType(const IlMethodDef& method, std::size_t i) const;
    const IlMethodDef* findMethod(const std::string& name, const MethodParamList& types,
                                  bool (*accept)(const IlMethodDef&)) const;
    const IlMethodDef* findOverride(const IMethod& base) const;
    std::shared_ptr<IMethod> wrap(const IlMethodDef* method);
    Type_Common_Kestrum* baseKestrum() const;
    // Lists the interface itself, interpreted or native.
    bool listsInterfaceOf(const ICLRType* type) const;
    std::shared_ptr<IMethod> overrideBelow(const IMethod& method, const ICLRType* owner);
    std::shared_ptr<IMethod> overrideBelow(const std::string& name, const MethodParamList& params,
                                           const ICLRType* owner);
    bool listsInterface(const ICLRType* type) const;

    IKestrum_Environment* env_;
    const IlTypeDef* type_;
    std::vector<ICLRType*> subTypes_;
    ICLRType* baseType_ = nullptr;
    std::optional<std::vector<ICLRType*>> interfaces_;
    bool hasSysBase_ = false;
    std::shared_ptr<Kestrum_Instance> staticInstance_;
    bool needCCtor_ = false;
    bool isEnum_ = false;
    // Read whenever an instance is made.
    bool valueType_ = false;
    // An enumeration's values are carried as its underlying integer type.
    ICLRType* enumCarrier_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<IMethod>> objectOverrides_;
};
