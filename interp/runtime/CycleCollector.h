#pragma once

#include <cstddef>

class Collectable;

// Reclaims the interpreted objects that reference each other in cycles that nothing else
// references any more: a closure whose delegate is one of its own fields, an object whose field
// holds a delegate over its own method. Counted references free everything else; this finds
// what counts alone never free. It runs on the objects of the calling thread, synchronously,
// at a point where no interpreted code runs on it (the end of a frame): the interpreter holds
// objects without counts only while it runs.
class CycleCollector {
  public:
    // A thread's list of collectable objects; kept where the collector is.
    struct Heap;

    // Frees the unreachable cycles among this thread's objects; gives how many objects went.
    static std::size_t collect();
    // collect() once this thread made at least as many objects as lived after the last run
    // (and some thousands at least), so that the cost per object made stays flat.
    static std::size_t collectIfDue();
    // The collectable objects of this thread that live now.
    static std::size_t tracked();

  private:
    friend class Collectable;
    static void track(Collectable& object);
    static void untrack(Collectable& object);
};
