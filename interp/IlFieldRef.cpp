/*
 * Writes a field reference as "FieldType DeclaringType::name", such as "System.Int32 Player::hp".
 */
#include "interp/IlFieldRef.h"

#include "interp/IlTypeRef.h"

std::string IlFieldRef::fullText() const {
    return type_->fullName() + " " + declaring_->fullName() + "::" + name_;
}
