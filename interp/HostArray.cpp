/*
 * A fixed-length array of one element type. Reads and writes share one bounds check, and set
 * brings each value to the element type before storing it, so number and enum arrays hold native
 * values of their own type.
 */
#include "interp/HostArray.h"

#include <string>

#include "interp/HostException.h"
#include "interp/NativeType.h"
#include "interp/VBox.h"

// Slots start at the element type's default; the type is kept by address and must outlive the
// array.
HostArray::HostArray(const NativeType& elementType, std::size_t length)
    : element_(&elementType), items_(length, elementType.defaultValue()) {}

std::size_t HostArray::checked(int64_t index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. With three items,
    // 0 to 2 pass.
    if (index < 0 || static_cast<uint64_t>(index) >= items_.size())
        throw HostException(HostErrorKind::IndexOutOfRange,
                            "Index was outside the bounds of the array.");
    return static_cast<std::size_t>(index);
}

HostObject HostArray::get(int64_t index) const {
    return items_[checked(index)];
}

void HostArray::set(int64_t index, const HostObject& value) {
    // The index is checked before the value, so a bad index is reported even when the value is
    // unsuitable too.
    std::size_t at = checked(index);
    NumberType number = element_->numberType();
    if (number != NumberType::IsNotNumber && number != NumberType::INTPTR &&
        number != NumberType::UINTPTR && number != NumberType::DECIMAL) {
        VBox converted(VBox::stackKindOf(number), number);
        if (VBox* box = value.box())
            converted.Set(*box);
        else
            converted.SetDirect(value);
        items_[at] = converted.BoxDefine();
        return;
    }
    if (element_->isEnum()) {
        VBox converted(NumberOnStack::Int64, NumberType::INT64);
        // An enum of the same type gives up its number; other values are read as an Int64 and
        // rebuilt as this enum.
        if (const HostEnum* e = value.get<HostEnum>(); e && e->type == element_)
            converted.SetDirect(HostObject(e->value));
        else if (VBox* box = value.box())
            converted.Set(*box);
        else
            converted.SetDirect(value);
        items_[at] = element_->enumValue(converted.ToInt64());
        return;
    }
    // An interpreter number stored into an object array becomes the native number it stands for.
    HostObject stored = value.box() ? value.box()->BoxDefine() : value;
    // Null skips the type test and can be stored.
    if (!stored.isNull() && !element_->isInstance(stored))
        throw HostException(
            HostErrorKind::InvalidCast,
            "Attempted to access an element as a type incompatible with the array.");
    items_[at] = stored.memberwiseCopy();
}
