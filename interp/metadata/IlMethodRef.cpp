/*
 * Builds the display text of a method from its types and names; the signature must have been read
 * first, because returnType_ starts null and is dereferenced here.
 */
#include "interp/metadata/IlMethodRef.h"

#include "interp/metadata/IlTypeRef.h"

std::string IlMethodRef::parameterText() const {
    std::string text = "(";
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (i) text += ",";
        text += parameters_[i].type()->fullName();
    }
    return text + ")";
}

std::string IlMethodRef::fullText() const {
    std::string text = returnType_->fullName() + " ";
    if (declaring_) text += declaring_->fullName() + "::";
    return text + name_ + parameterText();
}
