#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostObject.h"

class NativeType;

// An instance of the core library's generic dictionary. Texts and numbers are keys by value,
// everything else by identity. Entries enumerate in the order the core library's dictionary
// gives: by slot, a removed entry's slot taken again by the next one added.
class HostDictionary : public Collectable {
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
        std::size_t hash = 0;
    };

    explicit HostDictionary(const NativeType& type) : Collectable(Kind::Dictionary), type_(&type) {}
    HostDictionary(const HostDictionary&) = default;
    HostDictionary& operator=(const HostDictionary&) = default;
    ~HostDictionary() { untrack(); }

    const NativeType& type() const { return *type_; }
    // The equality comparer the dictionary was made with; null for the default equality.
    HostObject comparer;
    std::size_t size() const { return count_; }
    // The value of the key; null when absent.
    HostObject* find(const HostObject& key);
    // The same for an int32 key, compared as find compares one, without making it an object.
    HostObject* findInt32(int32_t key);
    // False, with nothing changed, when the key is present and replace is not asked.
    bool put(const HostObject& key, const HostObject& value, bool replace);
    bool erase(const HostObject& key);
    void clear();
    void reserve(std::size_t count);
    // Every slot in order; unused ones are skipped by whoever enumerates.
    const std::vector<Entry>& slots() const { return slots_; }
    // Counts the changes, so that an enumeration sees the dictionary change under it.
    uint64_t version() const { return version_; }

    // What the cycle collector follows, and lets go of once the dictionary is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        f(comparer);
        for (const Entry& entry : slots_) {
            f(entry.key);
            f(entry.value);
        }
    }
    void dropReferences() {
        comparer = nullptr;
        clear();
    }

  private:
    // A bucket holds its entry's slot + 1 in the low half and the low half of the entry's hash
    // in the high half, so a probe reads the slots only where the hashes may match.
    static constexpr uint64_t emptyBucket = 0;
    static constexpr uint64_t removedBucket = 0xFFFFFFFFu;
    static uint64_t bucketFor(std::size_t slot, std::size_t hash) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(hash)) << 32) | (slot + 1);
    }
    static std::size_t slotIn(uint64_t bucket) { return static_cast<uint32_t>(bucket) - 1; }

    // The bucket that holds the key's entry, or the empty one that ends its probe.
    std::size_t bucketOf(const HostObject& key, std::size_t hash) const;
    template <typename Equal>
    std::size_t bucketWhere(std::size_t hash, Equal equal) const;
    HostObject* valueIn(std::size_t bucket);
    // A prime count of buckets, as the core library's dictionary keeps: keys that follow each
    // other stay near each other, and strides of a power of two still spread.
    std::size_t firstBucket(std::size_t hash) const { return hash % index_.size(); }
    std::size_t next(std::size_t at) const { return at + 1 == index_.size() ? 0 : at + 1; }
    // The first bucket of the probe that takes a new entry.
    std::size_t freeBucket(std::size_t hash) const;
    void rehash(std::size_t wanted);

    const NativeType* type_;
    std::vector<Entry> slots_;
    std::vector<std::size_t> free_;
    // Open addressing over the slots; adding an entry allocates only when they grow.
    std::vector<uint64_t> index_;
    std::size_t count_ = 0;
    std::size_t removed_ = 0;
    uint64_t version_ = 0;
};
