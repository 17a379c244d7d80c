/*
 * Steps through a snapshot of items: moveNext turns a refused step into an exception, and current
 * gives an empty object off either end.
 */
#include "interp/runtime/SequenceEnumerator.h"

#include "interp/runtime/HostException.h"

bool SequenceEnumerator::moveNext() {
    bool more = false;
    if (!tryMoveNext(more))
        throw HostException(HostErrorKind::InvalidOperation,
                            "Collection was modified; enumeration operation may not execute.");
    return more;
}

HostObject SequenceEnumerator::current() const {
    const HostObject* item = currentItem();
    return item ? *item : HostObject();
}
