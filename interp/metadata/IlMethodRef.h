#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interp/metadata/IlParameter.h"

class IlTypeRef;

// A method as an instruction names it: a definition (IlMethodDef), a reference by name and
// signature, a generic instance (IlGenericInstanceMethod), or the bare signature of an
// indirect call.
class IlMethodRef {
  public:
    enum class Kind : uint8_t { Definition, Reference, GenericInstance, CallSite };

    IlMethodRef(Kind kind, std::string name, const IlTypeRef* declaring)
        : kind_(kind), name_(std::move(name)), declaring_(declaring) {}
    virtual ~IlMethodRef() = default;
    IlMethodRef(const IlMethodRef&) = delete;
    IlMethodRef& operator=(const IlMethodRef&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // Absent only for call sites.
    const IlTypeRef* declaringType() const { return declaring_; }
    const IlTypeRef* returnType() const { return returnType_; }
    const std::vector<IlParameter>& parameters() const { return parameters_; }
    bool hasParameters() const { return !parameters_.empty(); }
    bool hasThis() const { return callingConvention_ & 0x20; }
    bool explicitThis() const { return callingConvention_ & 0x40; }
    uint8_t callingConvention() const { return callingConvention_; }
    uint32_t genericParameterCount() const { return genericCount_; }
    // "System.Void Ns.Type::Name<A>(System.Int32,System.String)"
    virtual std::string fullText() const;

  protected:
    std::string parameterText() const;

  private:
    friend class IlModuleLoader;
    friend class IlSignatureReader;
    friend class IlGenericInstanceMethod;
    Kind kind_;
    std::string name_;
    const IlTypeRef* declaring_;
    const IlTypeRef* returnType_ = nullptr;
    std::vector<IlParameter> parameters_;
    uint8_t callingConvention_ = 0;
    uint32_t genericCount_ = 0;
};
