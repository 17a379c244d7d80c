/*
 * Finds, adds and removes dictionary entries through two arrays: slots_ holds the entries in
 * enumeration order, and index_ is a probed table whose taken buckets name a slot. A lookup hashes
 * the key with KeyHash, walks the buckets in bucketWhere and reaches the entry through slotIn.
 * Adding may rebuild index_ through rehash, but entries keep their slots. Probing needs a
 * non-empty index_; the count_ checks ensure it, since entries exist only after put has built the
 * table.
 */
#include "interp/runtime/HostDictionary.h"

#include <algorithm>
#include <functional>
#include <string>

#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/LibraryObject.h"

// Keys that KeyEqual calls equal must hash alike, so a case changed here needs its match there.
// Enumerations hash by number alone: equal numbers of two types share a hash, and KeyEqual
// separates them by type.
std::size_t HostDictionary::KeyHash::operator()(const HostObject& key) const {
    if (const std::string* text = key.textValue()) return std::hash<std::string>()(*text);
    if (const auto* instance = key.get<std::shared_ptr<Kestrum_Instance>>(); instance && *instance)
        return static_cast<std::size_t>((*instance)->HashCode());
    if (const auto* object = key.get<std::shared_ptr<LibraryObject>>(); object && *object)
        return (*object)->hash();
    if (const auto* handle = key.get<engine::ObjectHandle>())
        return std::hash<const void*>()(handle->lock().get());
    return std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) return std::hash<T>()(v);
            if constexpr (std::is_same_v<T, HostEnum>) return std::hash<int64_t>()(v.value);
            if constexpr (requires { v.get(); }) return std::hash<const void*>()(v.get());
            return 0;
        },
        key.data());
}

// The sought key is a and the held one b, so an interpreted instance is compared by the sought
// key's own Equals. Texts go first because sameAs would compare them by pointer, not by content.
bool HostDictionary::KeyEqual::operator()(const HostObject& a, const HostObject& b) const {
    const std::string* left = a.textValue();
    const std::string* right = b.textValue();
    if (left && right) return *left == *right;
    if (const auto* instance = a.get<std::shared_ptr<Kestrum_Instance>>(); instance && *instance)
        return (*instance)->Equals(b);
    const auto* object = a.get<std::shared_ptr<LibraryObject>>();
    const auto* other = b.get<std::shared_ptr<LibraryObject>>();
    if (object && other && *object && *other) return (*object)->equals(**other);
    return a.sameAs(b);
}

template <typename Equal>
std::size_t HostDictionary::bucketWhere(std::size_t hash, Equal equal) const {
    const uint64_t tag = bucketFor(0, hash) >> 32;
    for (std::size_t at = firstBucket(hash);; at = next(at)) {
        const uint64_t held = index_[at];
        if (held == emptyBucket) return at;
        // A removed bucket has a zero high half and would pass for a tag of 0, so it is ruled out
        // before slotIn turns it into a slot that does not exist. The probe goes on past it, as
        // later entries may lie behind.
        if (held == removedBucket || held >> 32 != tag) continue;
        const Entry& entry = slots_[slotIn(held)];
        if (entry.hash == hash && equal(entry.key)) return at;
    }
}

std::size_t HostDictionary::bucketOf(const HostObject& key, std::size_t hash) const {
    return bucketWhere(hash, [&key](const HostObject& held) { return KeyEqual()(key, held); });
}

HostObject* HostDictionary::valueIn(std::size_t bucket) {
    const uint64_t held = index_[bucket];
    return held == emptyBucket ? nullptr : &slots_[slotIn(held)].value;
}

// Does not look for the key, so the caller must know it is absent; some bucket must be free or the
// loop would not end.
std::size_t HostDictionary::freeBucket(std::size_t hash) const {
    std::size_t at = firstBucket(hash);
    while (index_[at] != emptyBucket && index_[at] != removedBucket) at = next(at);
    return at;
}

void HostDictionary::rehash(std::size_t wanted) {
    static constexpr std::size_t primes[] = {
        17,       37,       67,        131,       257,       521,       1031,
        2053,     4099,     8209,      16411,     32771,     65537,     131101,
        262147,   524309,   1048583,   2097169,   4194319,   8388617,   16777259,
        33554467, 67108879, 134217757, 268435459, 536870923, 1073741827};
    std::size_t buckets = primes[0];
    for (std::size_t prime : primes) {
        buckets = prime;
        // The first prime that leaves wanted entries at most three quarters of the buckets: 12
        // gives 17 (51 >= 48), 26 gives 37 (111 >= 104).
        if (buckets * 3 >= wanted * 4) break;
    }
    index_.assign(buckets, emptyBucket);
    removed_ = 0;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
        if (slots_[slot].used)
            index_[freeBucket(slots_[slot].hash)] = bucketFor(slot, slots_[slot].hash);
}

// The result points into slots_, so a later put that grows them leaves it dangling.
HostObject* HostDictionary::find(const HostObject& key) {
    if (count_ == 0) return nullptr;
    return valueIn(bucketOf(key, KeyHash()(key)));
}

HostObject* HostDictionary::findInt32(int32_t key) {
    if (count_ == 0) return nullptr;
    // As KeyHash and KeyEqual take a number: its own hash, and equal only in the same kind.
    return valueIn(bucketWhere(std::hash<int32_t>()(key), [key](const HostObject& held) {
        const int32_t* v = held.get<int32_t>();
        return v && *v == key;
    }));
}

bool HostDictionary::put(const HostObject& key, const HostObject& value, bool replace) {
    ++version_;
    const std::size_t hash = KeyHash()(key);
    if (count_ > 0)
        if (uint64_t held = index_[bucketOf(key, hash)]; held != emptyBucket) {
            if (replace) slots_[slotIn(held)].value = value;
            return replace;
        }
    // Buckets at most three quarters taken, counting the removed ones, so a probe ends.
    if ((count_ + removed_ + 1) * 4 > index_.size() * 3)
        rehash(count_ + 1 < 12 ? 12 : 2 * (count_ + 1));
    // The slot freed last is taken first; slots_ grows only when none is free.
    std::size_t slot = slots_.size();
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        slots_[slot] = {key, value, true, hash};
    } else {
        slots_.push_back({key, value, true, hash});
    }
    const std::size_t bucket = freeBucket(hash);
    // A reused bucket was already counted in removed_, so the load stays the same.
    if (index_[bucket] == removedBucket) --removed_;
    index_[bucket] = bucketFor(slot, hash);
    ++count_;
    return true;
}

bool HostDictionary::erase(const HostObject& key) {
    if (count_ == 0) return false;
    const std::size_t bucket = bucketOf(key, KeyHash()(key));
    const uint64_t held = index_[bucket];
    if (held == emptyBucket) return false;
    ++version_;
    // Lets go of the key and value at once and marks the slot unused, while the other entries keep
    // their slots.
    slots_[slotIn(held)] = {};
    free_.push_back(slotIn(held));
    index_[bucket] = removedBucket;
    --count_;
    ++removed_;
    return true;
}

void HostDictionary::clear() {
    ++version_;
    slots_.clear();
    free_.clear();
    // The buckets are emptied but kept, so refilling to the same size needs no rehash.
    std::fill(index_.begin(), index_.end(), emptyBucket);
    count_ = 0;
    removed_ = 0;
}

void HostDictionary::reserve(std::size_t count) {
    slots_.reserve(count);
    // Only ever grows the table: reserve(100) on a new dictionary gives 257 buckets, as 131 would
    // hold just 98 at three quarters.
    if (count * 4 > index_.size() * 3) rehash(count);
}
