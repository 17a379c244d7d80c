/*
 * Represents a generic method applied to type arguments by copying the signature of its element
 * method and adding the arguments to the printed name.
 */
#include "interp/metadata/IlGenericInstanceMethod.h"

#include "interp/metadata/IlTypeRef.h"

IlGenericInstanceMethod::IlGenericInstanceMethod(const IlMethodRef* element,
                                                 std::vector<const IlTypeRef*> arguments)
    : IlMethodRef(Kind::GenericInstance, element->name(), element->declaringType()),
      element_(element),
      arguments_(std::move(arguments)) {
    // Copied once, so the element's signature must be complete before an instance of it is built.
    returnType_ = element->returnType_;
    parameters_ = element->parameters_;
    callingConvention_ = element->callingConvention_;
}

std::string IlGenericInstanceMethod::fullText() const {
    std::string text = element_->returnType()->fullName() + " " +
                       element_->declaringType()->fullName() + "::" + name() + "<";
    // Gives text such as "M<System.Int32,System.String>", with no space after the comma.
    for (size_t i = 0; i < arguments_.size(); ++i) {
        if (i) text += ",";
        text += arguments_[i]->fullName();
    }
    return text + ">" + parameterText();
}
