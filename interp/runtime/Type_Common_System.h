#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interp/runtime/ICLRType_System.h"

// A native type as interpreted code sees it. The environment makes one per native type and
// keeps it; method and field wrappers are made anew on every lookup.
class Type_Common_System : public ICLRType_System {
  public:
    Type_Common_System(IKestrum_Environment& env, const NativeType& type,
                       std::vector<ICLRType*> subTypes = {});

    HostObject CreateDelegate(const NativeType& deletype, const HostObject& _this,
                              std::shared_ptr<IMethod_System> _method) override;
    IKestrum_Environment* env() const override { return env_; }
    std::string Name() const override;
    std::string FullName() const override;
    std::string FullNameWithAssembly() const override { return fullNameWithAssembly_; }
    const NativeType* TypeForSystem() const override { return type_; }
    // Fails with "not allow null method." when nothing matches.
    std::shared_ptr<IMethod> GetMethod(const std::string& funcname,
                                       const MethodParamList& types) override;
    std::vector<std::shared_ptr<IMethod>> GetMethods(const std::string& funcname) override;
    std::vector<std::shared_ptr<IMethod>> GetAllMethods() override;
    HostObject InitObj() override;
    std::shared_ptr<IMethod> GetMethodT(const std::string& funcname, const MethodParamList& TTypes,
                                        const MethodParamList& types) override;
    std::shared_ptr<IField> GetField(const std::string& name) override;
    std::vector<std::string> GetFieldNames() override;
    bool IsInst(const HostObject& obj) override;
    ICLRType* GetNestType(IKestrum_Environment* env, const std::string& fullname) override;
    const std::vector<ICLRType*>& SubTypes() const override { return subTypes_; }
    bool IsEnum() const override;

  private:
    IKestrum_Environment* env_;
    const NativeType* type_;
    std::vector<ICLRType*> subTypes_;
    std::string fullNameWithAssembly_;
};
