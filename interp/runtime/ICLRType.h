/*
 * Gives interpreted and native types one abstract interface for names, method and field lookup,
 * instance tests and nested types. Methods and fields come back as shared pointers, while other
 * types come back as raw pointers that the caller does not own.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interp/runtime/HostObject.h"

class IField;
class IKestrum_Environment;
class IMethod;
class MethodParamList;
class NativeType;

// A type of either kind, interpreted or native. Wrappers are compared by identity.
class ICLRType {
  public:
    virtual ~ICLRType() = default;
    virtual IKestrum_Environment* env() const = 0;
    virtual std::string Name() const = 0;
    virtual std::string FullName() const = 0;
    virtual std::string FullNameWithAssembly() const = 0;
    // Several interpreted types may share one native form, so it does not identify a type; callers
    // also check it for null.
    virtual const NativeType* TypeForSystem() const = 0;
    virtual std::shared_ptr<IMethod> GetMethod(const std::string& funcname,
                                               const MethodParamList& types) = 0;
    virtual std::vector<std::shared_ptr<IMethod>> GetMethods(const std::string& funcname) = 0;
    virtual std::vector<std::shared_ptr<IMethod>> GetAllMethods() = 0;
    virtual HostObject InitObj() = 0;
    virtual std::shared_ptr<IMethod> GetMethodT(const std::string& funcname,
                                                const MethodParamList& TTypes,
                                                const MethodParamList& types) = 0;
    virtual std::shared_ptr<IField> GetField(const std::string& name) = 0;
    virtual std::vector<std::string> GetFieldNames() = 0;
    virtual bool IsInst(const HostObject& obj) = 0;
    virtual ICLRType* GetNestType(IKestrum_Environment* env, const std::string& fullname) = 0;
    // For an array or a reference the first entry is the element type.
    virtual const std::vector<ICLRType*>& SubTypes() const = 0;
    virtual bool IsEnum() const = 0;
};
