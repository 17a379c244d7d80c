/*
 * Declares a method reference that pairs an element method with type arguments. It holds plain
 * pointers and deletes none of them, so the element and the argument types must outlive it.
 */
#pragma once

#include <vector>

#include "interp/metadata/IlMethodRef.h"

// A generic method with its type arguments (a MethodSpec row).
class IlGenericInstanceMethod : public IlMethodRef {
  public:
    IlGenericInstanceMethod(const IlMethodRef* element, std::vector<const IlTypeRef*> arguments);

    const IlMethodRef* elementMethod() const { return element_; }
    const std::vector<const IlTypeRef*>& genericArguments() const { return arguments_; }
    std::string fullText() const override;

  private:
    const IlMethodRef* element_;
    std::vector<const IlTypeRef*> arguments_;
};
