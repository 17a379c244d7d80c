#pragma once

#include <string>

class IlTypeRef;

// A field as an instruction names it: a definition (IlFieldDef) or a reference by name.
class IlFieldRef {
  public:
    IlFieldRef(std::string name, const IlTypeRef* declaring, const IlTypeRef* fieldType)
        : name_(std::move(name)), declaring_(declaring), type_(fieldType) {}
    virtual ~IlFieldRef() = default;
    IlFieldRef(const IlFieldRef&) = delete;
    IlFieldRef& operator=(const IlFieldRef&) = delete;

    virtual bool isDefinition() const { return false; }
    const std::string& name() const { return name_; }
    const IlTypeRef* declaringType() const { return declaring_; }
    const IlTypeRef* fieldType() const { return type_; }
    // "System.Int32 Ns.Type::name"
    std::string fullText() const;

  protected:
    friend class IlModuleLoader;
    std::string name_;
    const IlTypeRef* declaring_;
    const IlTypeRef* type_;
};
