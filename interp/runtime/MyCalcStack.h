#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "interp/runtime/FifoRing.h"
#include "interp/runtime/HostObject.h"

class VBox;

// A frame's evaluation stack. Number boxes are counted: a popped box whose count falls to 0
// waits in `unused` and goes back to the pool at the next counted push, so a handler can pop,
// compute in place and push back without allocating.
class MyCalcStack {
  public:
    void Push(std::shared_ptr<VBox> box);
    // Not counted: values that are not boxes, native numbers made by BoxDefine, exceptions.
    void PushObject(HostObject value);
    // An empty stack is an invalid-operation failure.
    HostObject Pop();
    void ClearVBox();
    std::size_t Count() const { return entries_.size(); }
    // The top entry without popping it.
    const HostObject& Peek() const;

  private:
    void drainUnused(bool reportHeld);

    std::vector<HostObject> entries_;
    FifoRing<std::shared_ptr<VBox>> unused;
};
