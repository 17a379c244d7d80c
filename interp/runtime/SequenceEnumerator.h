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
    // The step without its failure: false, with nothing moved, where the collection changed.
    bool tryMoveNext(bool& more) {
        if (changed_ && changed_()) return false;
        const auto size = static_cast<long>(items_.size());
        if (index_ < size) ++index_;
        more = index_ < size;
        return true;
    }
    HostObject current() const;
    // The item the enumerator stands on; null before the first and after the last.
    const HostObject* currentItem() const {
        if (index_ < 0 || index_ >= static_cast<long>(items_.size())) return nullptr;
        return &items_[static_cast<std::size_t>(index_)];
    }
    void reset() { index_ = -1; }
    std::size_t size() const { return items_.size(); }
    const std::vector<HostObject>& items() const { return items_; }

  private:
    std::vector<HostObject> items_;
    Changed changed_;
    long index_ = -1;
};
