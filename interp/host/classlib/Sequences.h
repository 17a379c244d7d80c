#pragma once

#include <functional>
#include <vector>

#include "interp/runtime/HostObject.h"
#include "interp/runtime/LibraryObject.h"
#include "interp/runtime/SequenceEnumerator.h"

namespace classlib {

// MoveNext, Current, Reset and Dispose of an enumerator type over SequenceEnumerator objects.
void addEnumeratorMembers(const NativeType& type, const NativeType& element);

}  // namespace classlib

// A set's element or a dictionary's key under the collection's own equality comparer: equal
// and hashed by it.
class ComparedKey : public LibraryObject {
  public:
    ComparedKey(const NativeType& type, HostObject value, HostObject comparer)
        : LibraryObject(type), value(std::move(value)), comparer(std::move(comparer)) {}
    bool equals(const LibraryObject& other) const override;
    std::size_t hash() const override;

    const HostObject value, comparer;
};

// A key and its value, compared by both.
class KeyValue : public LibraryObject {
  public:
    KeyValue(const NativeType& type, HostObject key, HostObject value)
        : LibraryObject(type), key(std::move(key)), value(std::move(value)) {}
    std::string toText() const override;
    bool equals(const LibraryObject& other) const override;
    std::size_t hash() const override;

    const HostObject key, value;
};
