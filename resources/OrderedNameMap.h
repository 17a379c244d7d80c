/*
 * Keeps the entries in a linked list, which gives the order, and a hash index from each name to
 * its list position, which gives the lookup. The two must change together: each name in the list
 * has exactly one index entry. This works because list iterators stay valid while other entries
 * come and go.
 */
#pragma once

#include <cstddef>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "resources/NameHash.h"

// A map of resource names that enumerates its entries in the order they were first added, as
// the file lists are written back in the order they were read. Lookups go through a name hash;
// references to entries stay valid until the entry is erased.
template <typename T>
class OrderedNameMap {
  public:
    using value_type = std::pair<const std::string, T>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedNameMap() = default;
    // A copied index would still point into the other map's list, so it is built anew from the
    // copied entries.
    OrderedNameMap(const OrderedNameMap& other) : entries_(other.entries_) { reindex(); }
    OrderedNameMap& operator=(const OrderedNameMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            reindex();
        }
        return *this;
    }
    // Moving a list keeps the iterators to its elements valid, so the moved index needs no
    // rebuilding.
    OrderedNameMap(OrderedNameMap&&) noexcept = default;
    OrderedNameMap& operator=(OrderedNameMap&&) noexcept = default;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator find(std::string_view name) {
        auto found = index_.find(name);
        return found == index_.end() ? entries_.end() : found->second;
    }
    const_iterator find(std::string_view name) const {
        auto found = index_.find(name);
        return found == index_.end() ? entries_.cend() : const_iterator(found->second);
    }
    bool contains(std::string_view name) const { return index_.contains(name); }
    T& at(std::string_view name) {
        auto found = find(name);
        if (found == end()) missing(name);
        return found->second;
    }
    // The non-const version only reads, so casting const away changes nothing in the map.
    const T& at(std::string_view name) const { return const_cast<OrderedNameMap*>(this)->at(name); }

    // An existing entry is returned untouched and the arguments stay unused. Otherwise the name is
    // copied into the list first and moved into the index last; the other order would store an
    // emptied key in the list.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(std::string name, Args&&... args) {
        if (auto found = index_.find(name); found != index_.end()) return {found->second, false};
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        auto added = std::prev(entries_.end());
        index_.emplace(std::move(name), added);
        return {added, true};
    }
    std::pair<iterator, bool> emplace(std::string name, T value) {
        return try_emplace(std::move(name), std::move(value));
    }
    std::pair<iterator, bool> insert_or_assign(std::string name, T value) {
        // The value is passed as a copy because it is still needed when the name exists. In that
        // case the entry keeps its old place: assigning "a" again in a, b leaves a, b.
        auto [at, added] = try_emplace(std::move(name), value);
        if (!added) at->second = std::move(value);
        return {at, added};
    }
    // Adds a default-made value when the name is absent, so use find or at for a pure lookup.
    T& operator[](std::string name) { return try_emplace(std::move(name)).first->second; }

    iterator erase(iterator at) {
        // The key lives in the list node, so the index entry has to go before the node does. The
        // iterator must not be end().
        index_.erase(at->first);
        return entries_.erase(at);
    }
    std::size_t erase(std::string_view name) {
        auto found = index_.find(name);
        if (found == index_.end()) return 0;
        entries_.erase(found->second);
        // Erased by position, not by name, since the name may be a view of the key just destroyed
        // with its node.
        index_.erase(found);
        return 1;
    }
    void clear() {
        index_.clear();
        entries_.clear();
    }

  private:
    [[noreturn]] static void missing(std::string_view name) {
        throw std::out_of_range("no entry " + std::string(name));
    }
    void reindex() {
        index_.clear();
        for (auto at = entries_.begin(); at != entries_.end(); ++at) index_.emplace(at->first, at);
    }

    std::list<value_type> entries_;
    NameMap<iterator> index_;
};
