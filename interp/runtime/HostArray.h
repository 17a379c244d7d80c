#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interp/runtime/HostObject.h"

class NativeType;

// A native array: its element type and its elements, each the element type's default at first.
class HostArray {
  public:
    HostArray(const NativeType& elementType, std::size_t length);

    const NativeType& elementType() const { return *element_; }
    std::size_t size() const { return items_.size(); }
    std::vector<HostObject>& items() { return items_; }
    const std::vector<HostObject>& items() const { return items_; }

    // An index outside the array is an index failure.
    HostObject get(int64_t index) const;
    const HostObject& at(int64_t index) const { return items_[checked(index)]; }
    // Numbers are converted to the element type, value types copied; a value of another type is
    // a refused cast.
    void set(int64_t index, const HostObject& value);

  private:
    std::size_t checked(int64_t index) const;

    const NativeType* element_;
    std::vector<HostObject> items_;
};
