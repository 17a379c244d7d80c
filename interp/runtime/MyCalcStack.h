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
    void PushNumber(const VBox& value) {
        // Boxes popped by generic handlers go back to the pool here too, or a loop that only
        // pushes numbers of its own would keep them all.
        if (!unused.empty()) drainUnused(false);
        Entry& entry = grown();
        entry.number = value;
        entry.number.refcount = 0;
        entry.own = true;
    }
    // An empty stack is an invalid-operation failure.
    HostObject Pop();
    // The number that the entry depth places below the top holds (its own or its box's); null
    // for another value or past the bottom.
    VBox* NumberAt(std::size_t depth) {
        if (depth >= size_) return nullptr;
        Entry& entry = entries_[size_ - 1 - depth];
        return entry.own ? &entry.number : entry.object.box();
    }
    // The object that the entry depth places below the top holds; null for a number of its own
    // or past the bottom.
    const HostObject* ObjectAt(std::size_t depth) const {
        if (depth >= size_) return nullptr;
        const Entry& entry = entries_[size_ - 1 - depth];
        return entry.own ? nullptr : &entry.object;
    }
    // Pops the top entry, which the caller has read.
    void Drop() {
        if (size_ > 0) {
            Entry& entry = entries_[size_ - 1];
            if (entry.own) {
                --size_;
                return;
            }
            // An object that is no number box goes without the copy Pop would hand back.
            if (!entry.object.boxPointer()) {
                entry.object = HostObject();
                --size_;
                return;
            }
        }
        Pop();
    }
    void ClearVBox();
    std::size_t Count() const { return size_; }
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
    // The entry above the top, made room for; it holds no object.
    Entry& grown() {
        if (size_ == entries_.size()) entries_.resize(entries_.size() * 2 + 8);
        return entries_[size_++];
    }

    // Entries at and above size_ hold no object: what was popped was moved out or released.
    std::vector<Entry> entries_;
    std::size_t size_ = 0;
    FifoRing<std::shared_ptr<VBox>> unused;
};
