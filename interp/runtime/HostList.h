#pragma once

#include <cstdint>
#include <vector>

#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostObject.h"

class NativeType;

// An instance of the core library's generic list: its instantiated type and its items.
class HostList : public Collectable {
  public:
    explicit HostList(const NativeType& type) : Collectable(Kind::List), type_(&type) {}
    HostList(const HostList&) = default;
    HostList& operator=(const HostList&) = default;
    ~HostList() { untrack(); }

    const NativeType& type() const { return *type_; }
    std::vector<HostObject>& items() { return items_; }
    // Counts the changes, so that an enumeration sees the list change under it.
    uint64_t version() const { return version_; }
    void changed() { ++version_; }

    // What the cycle collector follows, and lets go of once the list is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        for (const HostObject& item : items_) f(item);
    }
    void dropReferences() { items_.clear(); }

  private:
    const NativeType* type_;
    std::vector<HostObject> items_;
    uint64_t version_ = 0;
};
