#pragma once

#include <cstdint>
#include <memory>

#include "interp/runtime/CycleCollector.h"

// An object of the interpreter's heap that can take part in a reference cycle: an interpreted
// instance, an array, a list, a dictionary or a delegate. It is on the list of the thread that
// made it for as long as it lives, so that the cycle collector can find the cycles that nothing
// outside references any more. Held through shared pointers; one made otherwise (on the stack)
// is never collected.
class Collectable : public std::enable_shared_from_this<Collectable> {
  public:
    enum class Kind : uint8_t { Instance, Array, List, Dictionary, Delegate, BoundDelegate };

    Kind collectableKind() const { return kind_; }

  protected:
    explicit Collectable(Kind kind);
    // A copy is an object of its own, on the list of the thread that copies.
    Collectable(const Collectable& other);
    Collectable& operator=(const Collectable&) { return *this; }
    ~Collectable();
    // Leaves the list. Each kind calls it first in its destructor, so that a collection on the
    // thread that made the object never reads members that another thread is destroying.
    void untrack();

  private:
    friend class CycleCollector;

    // What a collection found of the object; only the collecting thread reads it.
    enum class Mark : uint8_t { Unseen, Scanned, Reachable };

    CycleCollector::Heap* heap_ = nullptr;
    Collectable* previous_ = nullptr;
    Collectable* next_ = nullptr;
    // The object's counts less those held by other collectable objects of its thread.
    long refs_ = 0;
    Kind kind_;
    Mark mark_ = Mark::Unseen;
};
