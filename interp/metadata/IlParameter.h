#pragma once

#include <string>

class IlTypeRef;

// A parameter of a method signature. Declared parameters count from 0; the receiver of an
// instance method is -1.
class IlParameter {
  public:
    IlParameter(int index, std::string name, const IlTypeRef* type)
        : index_(index), name_(std::move(name)), type_(type) {}

    int index() const { return index_; }
    const std::string& name() const { return name_; }
    const IlTypeRef* type() const { return type_; }
    // The name, or "A_n" for an unnamed parameter ("this" for the receiver).
    std::string displayName() const;

  private:
    friend class IlModuleLoader;
    int index_;
    std::string name_;
    const IlTypeRef* type_;
};
