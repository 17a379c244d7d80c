#include "interp/runtime/HostArray.h"

#include <string>

#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeType.h"

HostArray::HostArray(const NativeType& elementType, std::size_t length)
    : element_(&elementType), items_(length, elementType.defaultValue()) {}

std::size_t HostArray::checked(int64_t index) const {
    if (index < 0 || static_cast<uint64_t>(index) >= items_.size())
        throw HostException(HostErrorKind::IndexOutOfRange,
                            "Index was outside the bounds of the array.");
    return static_cast<std::size_t>(index);
}

HostObject HostArray::get(int64_t index) const {
    return items_[checked(index)];
}

void HostArray::set(int64_t index, const HostObject& value) {
    items_[checked(index)] = element_->coerce(value);
}
