#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "interp/runtime/HostObject.h"

class VBox;

// A frame's local slots; number boxes in them are counted.
class MySlotVar {
  public:
    void Add(std::shared_ptr<VBox> box);
    // Not counted.
    void AddObject(HostObject value);
    // Out-of-range indexes are index failures.
    const HostObject& operator[](std::size_t i) const {
        if (i >= slots_.size()) outOfRange();
        return slots_[i];
    }
    HostObject& operator[](std::size_t i) {
        if (i >= slots_.size()) outOfRange();
        return slots_[i];
    }
    std::size_t Count() const { return slots_.size(); }
    const HostObject* data() const { return slots_.data(); }
    HostObject* data() { return slots_.data(); }
    // Appends empty slots until slot pos exists.
    void Extend(std::size_t pos);
    // The store of a popped value into slot pos: value types are copied, a numeric slot keeps
    // its box and takes the value, a box into any other slot is stored as a counted copy.
    void Store(std::size_t pos, const HostObject& value);
    void ClearVBox();

  private:
    [[noreturn]] static void outOfRange();

    std::vector<HostObject> slots_;
};
