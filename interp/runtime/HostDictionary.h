#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "interp/runtime/HostObject.h"

class NativeType;

// An instance of the core library's generic dictionary. Texts and numbers are keys by value,
// everything else by identity. Entries enumerate in the order the core library's dictionary
// gives: by slot, a removed entry's slot taken again by the next one added.
class HostDictionary {
  public:
    struct KeyHash {
        std::size_t operator()(const HostObject& key) const;
    };
    struct KeyEqual {
        bool operator()(const HostObject& a, const HostObject& b) const;
    };
    struct Entry {
        HostObject key, value;
        bool used = false;
    };

    explicit HostDictionary(const NativeType& type) : type_(&type) {}

    const NativeType& type() const { return *type_; }
    // The equality comparer the dictionary was made with; null for the default equality.
    HostObject comparer;
    std::size_t size() const { return index_.size(); }
    // The value of the key; null when absent.
    HostObject* find(const HostObject& key);
    // False, with nothing changed, when the key is present and replace is not asked.
    bool put(const HostObject& key, const HostObject& value, bool replace);
    bool erase(const HostObject& key);
    void clear();
    void reserve(std::size_t count);
    // Every slot in order; unused ones are skipped by whoever enumerates.
    const std::vector<Entry>& slots() const { return slots_; }
    // Counts the changes, so that an enumeration sees the dictionary change under it.
    uint64_t version() const { return version_; }

  private:
    const NativeType* type_;
    std::vector<Entry> slots_;
    std::vector<std::size_t> free_;
    std::unordered_map<HostObject, std::size_t, KeyHash, KeyEqual> index_;
    uint64_t version_ = 0;
};
