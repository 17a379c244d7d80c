/*
 * Spells a field as text; type_, null in a new IlFieldDef, must be set first.
 */
#include "interp/metadata/IlFieldRef.h"

#include "interp/metadata/IlTypeRef.h"

std::string IlFieldRef::fullText() const {
    return type_->fullName() + " " + declaring_->fullName() + "::" + name_;
}
