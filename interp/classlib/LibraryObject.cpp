/*
 * Default text and hash of library objects: the type's full name, and the object's address, so the
 * hash follows identity rather than content.
 */
#include "interp/classlib/LibraryObject.h"

#include <functional>

#include "interp/NativeType.h"

std::string LibraryObject::toText() const {
    return type_->fullName();
}

std::size_t LibraryObject::hash() const {
    return std::hash<const void*>()(this);
}
