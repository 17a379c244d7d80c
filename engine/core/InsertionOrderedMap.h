#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

// A small map that keeps its entries in the order they were first added, for stores whose files
// list entries in that order. Keys are found by a linear search: meant for a few dozen entries.
template <class Key, class Value>
class InsertionOrderedMap {
  public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept { entries_.clear(); }

    template <class K>
    Value* find(const K& key) {
        const auto found = position(key);
        return found == entries_.end() ? nullptr : &found->second;
    }
    template <class K>
    const Value* find(const K& key) const {
        const auto found = position(key);
        return found == entries_.end() ? nullptr : &found->second;
    }
    template <class K>
    bool contains(const K& key) const {
        return find(key) != nullptr;
    }

    template <class K>
    Value& at(const K& key) {
        if (Value* value = find(key)) return *value;
        throw std::out_of_range("InsertionOrderedMap: no such key");
    }
    template <class K>
    const Value& at(const K& key) const {
        if (const Value* value = find(key)) return *value;
        throw std::out_of_range("InsertionOrderedMap: no such key");
    }

    // The entry of the key, appended with a default value when missing.
    template <class K>
    Value& operator[](K&& key) {
        if (Value* value = find(key)) return *value;
        entries_.emplace_back(Key(std::forward<K>(key)), Value{});
        return entries_.back().second;
    }

    template <class K>
    bool erase(const K& key) {
        const auto found = position(key);
        if (found == entries_.end()) return false;
        entries_.erase(found);
        return true;
    }
    // Removes every entry for which drop(key, value) is true; the others keep their order.
    template <class Predicate>
    void eraseIf(Predicate drop) {
        std::erase_if(entries_, [&](value_type& entry) { return drop(entry.first, entry.second); });
    }

  private:
    template <class K>
    auto position(const K& key) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const value_type& entry) { return entry.first == key; });
    }
    template <class K>
    auto position(const K& key) const {
        return std::find_if(entries_.begin(), entries_.end(),
                            [&](const value_type& entry) { return entry.first == key; });
    }

    std::vector<value_type> entries_;
};

}  // namespace engine
