#include "interp/runtime/HostDictionary.h"

#include <functional>
#include <string>

#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/LibraryObject.h"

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

HostObject* HostDictionary::find(const HostObject& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].value;
}

bool HostDictionary::put(const HostObject& key, const HostObject& value, bool replace) {
    ++version_;
    if (HostObject* present = find(key)) {
        if (replace) *present = value;
        return replace;
    }
    std::size_t slot = slots_.size();
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
        slots_[slot] = {key, value, true};
    } else {
        slots_.push_back({key, value, true});
    }
    index_.emplace(key, slot);
    return true;
}

bool HostDictionary::erase(const HostObject& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    ++version_;
    slots_[it->second] = {};
    free_.push_back(it->second);
    index_.erase(it);
    return true;
}

void HostDictionary::clear() {
    ++version_;
    slots_.clear();
    free_.clear();
    index_.clear();
}

void HostDictionary::reserve(std::size_t count) {
    slots_.reserve(count);
    index_.reserve(count);
}
