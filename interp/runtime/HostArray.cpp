/*
 * Stores an array in one of two ways, picked from the element type at construction: packed bytes
 * for plain numbers, or a list of objects for everything else. Each operation branches on numbers_
 * first and touches only the storage in use. get and set check the index and then go through item
 * and put, which like reverse and clear leave the range to their caller.
 */
#include "interp/runtime/HostArray.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/VBox.h"

namespace {

// The number types whose elements are kept as plain numbers.
NumberType keptAsNumbers(const NativeType& element) {
    // A number type outside this list is stored as objects, like any type that is not a number.
    switch (element.numberType()) {
        case NumberType::BOOL:
        case NumberType::CHAR:
        case NumberType::SBYTE:
        case NumberType::BYTE:
        case NumberType::INT16:
        case NumberType::UINT16:
        case NumberType::INT32:
        case NumberType::UINT32:
        case NumberType::INT64:
        case NumberType::UINT64:
        case NumberType::FLOAT:
        case NumberType::DOUBLE:
            return element.numberType();
        default:
            return NumberType::IsNotNumber;
    }
}

// Calls use with a value of the C++ type (the HostObject alternative) of a kept number type.
template <typename Use>
decltype(auto) withElement(NumberType type, Use&& use) {
    // The value passed to use only carries its type. Anything not listed falls to double, so
    // callers rule out IsNotNumber before they come here.
    switch (type) {
        case NumberType::BOOL:
            return use(bool{});
        case NumberType::CHAR:
            return use(char16_t{});
        case NumberType::SBYTE:
            return use(int8_t{});
        case NumberType::BYTE:
            return use(uint8_t{});
        case NumberType::INT16:
            return use(int16_t{});
        case NumberType::UINT16:
            return use(uint16_t{});
        case NumberType::INT32:
            return use(int32_t{});
        case NumberType::UINT32:
            return use(uint32_t{});
        case NumberType::INT64:
            return use(int64_t{});
        case NumberType::UINT64:
            return use(uint64_t{});
        case NumberType::FLOAT:
            return use(float{});
        default:
            return use(double{});
    }
}

}  // namespace

HostArray::HostArray(const NativeType& elementType, std::size_t length)
    : Collectable(Kind::Array),
      element_(&elementType),
      numbers_(keptAsNumbers(elementType)),
      size_(length) {
    // Zero bytes are every number type's default.
    if (numbers_ == NumberType::IsNotNumber)
        objects_.assign(length, elementType.defaultValue());
    else
        bytes_.assign(length * width(), 0);
}

// Bytes per element, meaningful only for a number array: ten CHAR elements take 10 * 2 = 20 bytes.
std::size_t HostArray::width() const {
    return withElement(numbers_, [](auto v) { return sizeof(v); });
}

std::size_t HostArray::checked(int64_t index) const {
    // The sign is tested before the cast, so the unsigned comparison sees only real positions.
    // With a length of 3, indexes 0 to 2 pass, while -1 and 3 raise.
    if (index < 0 || static_cast<uint64_t>(index) >= size_)
        throw HostException(HostErrorKind::IndexOutOfRange,
                            "Index was outside the bounds of the array.");
    return static_cast<std::size_t>(index);
}

HostObject HostArray::get(int64_t index) const {
    return item(checked(index));
}

void HostArray::set(int64_t index, const HostObject& value) {
    std::size_t at = checked(index);
    // Value types are converted to the element type instead of being tested against it, so the
    // instance check below concerns reference elements only.
    if (element_->isValueType()) return put(at, element_->coerce(value));
    // An array seen through a wider element type still refuses what it cannot hold.
    HostObject stored = value.box() ? value.box()->BoxDefine() : value;
    // Null skips the type test, since a reference element of any type may be null.
    if (!stored.isNull() && !element_->isInstance(stored))
        throw HostException(
            HostErrorKind::ArrayTypeMismatch,
            "Attempted to access an element as a type incompatible with the array.");
    put(at, stored.memberwiseCopy());
}

HostObject HostArray::item(std::size_t index) const {
    if (numbers_ == NumberType::IsNotNumber) return objects_[index];
    return withElement(numbers_, [&](auto v) { return HostObject(number<decltype(v)>(index)); });
}

void HostArray::put(std::size_t index, const HostObject& value) {
    if (numbers_ == NumberType::IsNotNumber) {
        objects_[index] = value;
        return;
    }
    withElement(numbers_, [&](auto v) {
        using T = decltype(v);
        // A value already in the element's C++ type is stored directly. Any other, such as an
        // int32_t put into a BYTE array, goes through coerce first, whose result must hold exactly
        // T because it is read without a check.
        const T* own = value.get<T>();
        setNumber(index, own ? *own : *element_->coerce(value).get<T>());
    });
}

// The result is a separate list: for a number array each element is wrapped in a new object, so
// replacing entries in the list does not change the array.
std::vector<HostObject> HostArray::values() const {
    if (numbers_ == NumberType::IsNotNumber) return objects_;
    std::vector<HostObject> out;
    out.reserve(size_);
    for (std::size_t i = 0; i < size_; ++i) out.push_back(item(i));
    return out;
}

void HostArray::assign(const std::vector<HostObject>& values) {
    // The array takes the length of the list, and this must be set before the byte buffer is sized
    // from it.
    size_ = values.size();
    if (numbers_ == NumberType::IsNotNumber) {
        objects_ = values;
        return;
    }
    bytes_.assign(size_ * width(), 0);
    for (std::size_t i = 0; i < size_; ++i) put(i, values[i]);
}

void HostArray::reverse(std::size_t from, std::size_t count) {
    if (numbers_ == NumberType::IsNotNumber) {
        std::reverse(objects_.begin() + from, objects_.begin() + from + count);
        return;
    }
    withElement(numbers_, [&](auto v) {
        using T = decltype(v);
        // hi is one past the upper element. With from 2 and count 3, elements 2 and 4 swap, then
        // lo is 3 and hi is 4 and the loop ends with the middle one in place. A count of 0 or 1
        // moves nothing.
        for (std::size_t lo = from, hi = from + count; lo + 1 < hi; ++lo, --hi) {
            const T low = number<T>(lo);
            setNumber(lo, number<T>(hi - 1));
            setNumber(hi - 1, low);
        }
    });
}

void HostArray::clear(std::size_t from, std::size_t count) {
    if (numbers_ == NumberType::IsNotNumber) {
        std::fill_n(objects_.begin() + from, count, element_->defaultValue());
        return;
    }
    // Positions here are in bytes: clearing 3 INT32 elements from index 2 zeroes 12 bytes starting
    // at byte 8.
    std::fill_n(bytes_.begin() + from * width(), count * width(), 0);
}
