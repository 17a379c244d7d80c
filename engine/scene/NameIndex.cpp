#include "engine/scene/NameIndex.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

using Buckets =
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>>;

Buckets& buckets() {
    // Never destroyed: objects held by other statics leave the index while the program exits.
    static auto* names = new Buckets;
    return *names;
}

}  // namespace

void NameIndex::add(GameObject& object) {
    auto& bucket = buckets()[object.name()];
    object.nameSlot_ = bucket.size();
    bucket.push_back(&object);
}

void NameIndex::remove(GameObject& object) {
    auto found = buckets().find(std::string_view(object.name()));
    if (found == buckets().end()) return;
    auto& bucket = found->second;
    // Order does not matter here, so the last one fills the hole.
    GameObject* last = bucket.back();
    bucket[object.nameSlot_] = last;
    last->nameSlot_ = object.nameSlot_;
    bucket.pop_back();
    if (bucket.empty()) buckets().erase(found);
}

std::span<GameObject* const> NameIndex::named(std::string_view name) {
    auto found = buckets().find(name);
    if (found == buckets().end()) return {};
    return found->second;
}

}  // namespace engine
