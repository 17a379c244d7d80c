#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "interp/runtime/FifoRing.h"
#include "interp/runtime/HostObject.h"
#include "interp/runtime/VBox.h"

// A frame's evaluation stack. An entry holds either a host object or a number of its own: the
// handlers that compute on numbers read and write those in place, and a number becomes a box of
// the thread's pool only when a handler pops it as a host object. Number boxes are counted: a
// popped box whose count falls to 0 waits in `unused` and goes back to the pool at the next
// push, so a handler can pop, compute in place and push back without allocating.
class MyCalcStack {
  public:
    void Push(std::shared_ptr<VBox> box);
    // Not counted: values that are not boxes, native numbers made by BoxDefine, exceptions.
    void PushObject(HostObject value);
    // The value of a number, held by the entry itself.
    void PushNumber(const VBox& value);
    // An empty stack is an invalid-operation failure.
    HostObject Pop();
    // The number that the entry depth places below the top holds (its own or its box's); null
    // for another value or past the bottom.
    VBox* NumberAt(std::size_t depth) {
        if (depth >= entries_.size()) return nullptr;
        Entry& entry = entries_[entries_.size() - 1 - depth];
        return entry.own ? &entry.number : entry.object.box();
    }
    // Pops the top entry, which the caller has read.
    void Drop() {
        if (!entries_.empty() && entries_.back().own)
            entries_.pop_back();
        else
            Pop();
    }
    void ClearVBox();
    std::size_t Count() const { return entries_.size(); }
    // The top entry without popping it; a number of its own becomes a counted box.
    const HostObject& Peek();

  private:
    struct Entry {
        HostObject object;
        VBox number{NumberOnStack::Int32, NumberType::INT32};
        bool own = false;
    };

    void drainUnused(bool reportHeld);
    std::shared_ptr<VBox> boxOf(const VBox& number);

    std::vector<Entry> entries_;
    FifoRing<std::shared_ptr<VBox>> unused;
};
