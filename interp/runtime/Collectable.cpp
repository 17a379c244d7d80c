/*
 * Constructors link the object into the current thread's list; a second untrack, from the base
 * destructor, finds heap_ null and returns.
 */
#include "interp/runtime/Collectable.h"

Collectable::Collectable(Kind kind) : kind_(kind) {
    CycleCollector::track(*this);
}

Collectable::Collectable(const Collectable& other)
    : std::enable_shared_from_this<Collectable>(other), kind_(other.kind_) {
    CycleCollector::track(*this);
}

Collectable::~Collectable() {
    untrack();
}

void Collectable::untrack() {
    CycleCollector::untrack(*this);
}
