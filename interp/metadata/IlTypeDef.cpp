/*
 * Recognises enums and value types by the direct base's full name, with System.Enum itself being
 * neither.
 */
#include "interp/metadata/IlTypeDef.h"

bool IlTypeDef::isEnum() const {
    return base_ && base_->fullName() == "System.Enum" && fullName() != "System.Enum";
}

bool IlTypeDef::isValueType() const {
    if (!base_) return false;
    const auto& base = base_->fullName();
    return (base == "System.ValueType" && fullName() != "System.Enum") || isEnum();
}
