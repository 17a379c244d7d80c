/*
 * Supplies the default text and a hash from the object's address, which agrees with identity
 * equality.
 */
#include "interp/runtime/LibraryObject.h"

#include <functional>

#include "interp/runtime/NativeType.h"

std::string LibraryObject::toText() const {
    return type_->fullName();
}

std::size_t LibraryObject::hash() const {
    return std::hash<const void*>()(this);
}
