#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/NumberType.h"

class NativeType;

// A native array: its element type and its elements, each the element type's default at first.
// Elements of a number type (bool, char and the integer and floating types) are kept as plain
// numbers of their width; every other element is a HostObject. Either way an element crosses
// into HostObject as the value of the element type.
class HostArray : public Collectable {
  public:
    HostArray(const NativeType& elementType, std::size_t length);
    HostArray(const HostArray&) = default;
    HostArray& operator=(const HostArray&) = default;
    ~HostArray() { untrack(); }

    const NativeType& elementType() const { return *element_; }
    std::size_t size() const { return size_; }
    // The element type's number type where the elements are kept as numbers; IsNotNumber where
    // they are HostObjects.
    NumberType numbers() const { return numbers_; }

    // An index outside the array is an index failure.
    HostObject get(int64_t index) const;
    // Numbers are converted to the element type, value types copied; a value of another type is
    // a refused cast.
    void set(int64_t index, const HostObject& value);

    // The element at an index below size(), as a HostObject.
    HostObject item(std::size_t index) const;
    // Stores a value of the element type at an index below size(); a number array converts
    // what is not its own kind of number.
    void put(std::size_t index, const HostObject& value);
    // The element itself where the array keeps HostObjects; null for a number array.
    HostObject* object(std::size_t index) {
        return numbers_ == NumberType::IsNotNumber ? &objects_[index] : nullptr;
    }
    // The same with the index checked as get checks it.
    HostObject* objectAt(int64_t index) { return object(checked(index)); }
    // Every element, in order.
    std::vector<HostObject> values() const;
    // The array holds these values instead, as many as there are.
    void assign(const std::vector<HostObject>& values);
    void reverse(std::size_t from, std::size_t count);
    // Elements from..from+count take the element type's default.
    void clear(std::size_t from, std::size_t count);

    // A number array's element of type T (the element type's own C++ type), unchecked.
    template <typename T>
    T number(std::size_t index) const {
        T value;
        std::memcpy(&value, bytes_.data() + index * sizeof(T), sizeof(T));
        return value;
    }
    template <typename T>
    void setNumber(std::size_t index, T value) {
        std::memcpy(bytes_.data() + index * sizeof(T), &value, sizeof(T));
    }

    // What the cycle collector follows, and lets go of once the array is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        for (const HostObject& element : objects_) f(element);
    }
    void dropReferences() { std::fill(objects_.begin(), objects_.end(), HostObject()); }

  private:
    std::size_t checked(int64_t index) const;
    std::size_t width() const;

    const NativeType* element_;
    NumberType numbers_;
    std::size_t size_;
    std::vector<HostObject> objects_;
    std::vector<unsigned char> bytes_;
};
