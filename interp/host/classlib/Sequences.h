#pragma once

#include <functional>
#include <vector>

#include "interp/runtime/HostObject.h"
#include "interp/runtime/LibraryObject.h"

// An enumerator over a collection's items as they stood when it was made; when the collection
// changes meanwhile, the next step fails as the core library's enumerators do.
class SequenceEnumerator : public LibraryObject {
  public:
    using Changed = std::function<bool()>;
    SequenceEnumerator(const NativeType& type, std::vector<HostObject> items, Changed changed)
        : LibraryObject(type), items_(std::move(items)), changed_(std::move(changed)) {}

    bool moveNext();
    HostObject current() const;
    void reset() { index_ = -1; }
    std::size_t size() const { return items_.size(); }
    const std::vector<HostObject>& items() const { return items_; }

  private:
    std::vector<HostObject> items_;
    Changed changed_;
    long index_ = -1;
};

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
