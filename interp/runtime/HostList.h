#pragma once

#include <cstdint>
#include <vector>

#include "interp/runtime/HostObject.h"

class NativeType;

// An instance of the core library's generic list: its instantiated type and its items.
class HostList {
  public:
    explicit HostList(const NativeType& type) : type_(&type) {}

    const NativeType& type() const { return *type_; }
    std::vector<HostObject>& items() { return items_; }
    // Counts the changes, so that an enumeration sees the list change under it.
    uint64_t version() const { return version_; }
    void changed() { ++version_; }

  private:
    const NativeType* type_;
    std::vector<HostObject> items_;
    uint64_t version_ = 0;
};
