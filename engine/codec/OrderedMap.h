#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/codec/KeyIndex.h"

namespace engine {

template <typename K>
concept KeyText = std::convertible_to<const K&, std::string_view>;

// Text-keyed map that keeps its entries in the order they were added and finds keys by hash: the
// object type of `Json`. Setting a key again keeps its place; a key erased and added again goes
// to the end. Maps of a few keys are searched in place, larger ones through a KeyIndex. The
// parameters after the first two are those a JSON tree passes to its object type, and unused.
// Keys are not to be changed through iterators: the index finds entries by them.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class OrderedMap {
  public:
    using key_type = Key;
    using mapped_type = T;
    // Keys are not const so that growing the list moves entries instead of copying them.
    using value_type = std::pair<Key, T>;
    using size_type = std::size_t;
    using key_compare = std::equal_to<>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    template <class Input>
    OrderedMap(Input first, Input last) {
        insert(first, last);
    }

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    const_iterator cbegin() const noexcept { return entries_.cbegin(); }
    const_iterator cend() const noexcept { return entries_.cend(); }

    size_type size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    size_type max_size() const noexcept {
        return std::min<size_type>(entries_.max_size(), KeyIndex::kNone);
    }
    void clear() noexcept {
        entries_.clear();
        index_.clear();
    }

    template <KeyText K>
    iterator find(const K& key) {
        return begin() + position(key);
    }
    template <KeyText K>
    const_iterator find(const K& key) const {
        return begin() + position(key);
    }
    template <KeyText K>
    size_type count(const K& key) const {
        return position(key) < size() ? 1 : 0;
    }

    template <KeyText K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        if (const size_type found = position(key); found < size()) {
            return {begin() + found, false};
        }
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        try {
            indexLast();
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        return {std::prev(end()), true};
    }
    template <KeyText K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key)).first->second;
    }

    std::pair<iterator, bool> insert(const value_type& entry) {
        return emplace(entry.first, entry.second);
    }
    std::pair<iterator, bool> insert(value_type&& entry) {
        return emplace(std::move(entry.first), std::move(entry.second));
    }
    // A key met twice keeps its first value, as with single inserts.
    template <class Input>
    void insert(Input first, Input last) {
        for (; first != last; ++first) emplace(first->first, first->second);
    }

    template <KeyText K>
    size_type erase(const K& key) {
        const size_type found = position(key);
        if (found == size()) return 0;
        erase(begin() + found);
        return 1;
    }
    iterator erase(iterator entry) { return erase(entry, std::next(entry)); }
    iterator erase(iterator first, iterator last) {
        const auto from = static_cast<size_type>(first - begin());
        const auto to = static_cast<size_type>(last - begin());
        const iterator next = entries_.erase(first, last);
        index_.erase(from, to);
        return next;
    }

    // Order counts, as it does when the tree is written out.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        return a.entries_ == b.entries_;
    }
    friend auto operator<=>(const OrderedMap& a, const OrderedMap& b) {
        return a.entries_ <=> b.entries_;
    }

  private:
    static constexpr size_type kSearchedInPlace = 8;

    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // size() when the key is absent.
    size_type position(std::string_view key) const {
        if (index_.inUse()) {
            const std::uint32_t found = index_.find(
                hashOf(key), [&](std::uint32_t at) { return entries_[at].first == key; });
            return found == KeyIndex::kNone ? size() : found;
        }
        const auto found =
            std::find_if(entries_.begin(), entries_.end(),
                         [&](const value_type& entry) { return entry.first == key; });
        return static_cast<size_type>(found - entries_.begin());
    }

    void indexLast() {
        if (index_.inUse()) {
            index_.add(hashOf(entries_.back().first), size() - 1);
            return;
        }
        if (size() <= kSearchedInPlace) return;
        KeyIndex all;
        for (size_type at = 0; at < size(); ++at) all.add(hashOf(entries_[at].first), at);
        index_ = std::move(all);
    }

    std::vector<value_type> entries_;
    KeyIndex index_;
};

}  // namespace engine
