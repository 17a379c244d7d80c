#pragma once

#include <cstddef>
#include <unordered_map>

#include "interp/HostObject.h"

class NativeType;

// An instance of the core library's generic dictionary. Texts and numbers are keys by value,
// everything else by identity.
class HostDictionary {
  public:
    struct KeyHash {
        std::size_t operator()(const HostObject& key) const;
    };
    struct KeyEqual {
        bool operator()(const HostObject& a, const HostObject& b) const;
    };
    using Map = std::unordered_map<HostObject, HostObject, KeyHash, KeyEqual>;

    explicit HostDictionary(const NativeType& type) : type_(&type) {}

    const NativeType& type() const { return *type_; }
    Map& entries() { return entries_; }

  private:
    const NativeType* type_;
    Map entries_;
};
