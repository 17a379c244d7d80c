#pragma once

class IlTypeRef;

// A local variable slot of a method body.
class IlLocal {
  public:
    IlLocal(int index, const IlTypeRef* type) : index_(index), type_(type) {}

    int index() const { return index_; }
    const IlTypeRef* type() const { return type_; }

  private:
    int index_;
    const IlTypeRef* type_;
};
