#include "engine/scene/NameIndex.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

using Chains = std::unordered_map<std::string, GameObject*, NameHash, std::equal_to<>>;

Chains& chains() {
    // Never destroyed: objects held by other statics leave the index while the program exits.
    static auto* names = new Chains;
    return *names;
}

}  // namespace

void NameIndex::add(GameObject& object) {
    GameObject*& head = chains()[object.name()];
    object.previousNamesake_ = nullptr;
    object.nextNamesake_ = head;
    if (head) head->previousNamesake_ = &object;
    head = &object;
}

void NameIndex::remove(GameObject& object) {
    if (object.nextNamesake_) object.nextNamesake_->previousNamesake_ = object.previousNamesake_;
    if (object.previousNamesake_) {
        object.previousNamesake_->nextNamesake_ = object.nextNamesake_;
        return;
    }
    // The head of its chain: the chain starts at the next one, or goes with the last.
    auto found = chains().find(std::string_view(object.name()));
    if (found == chains().end()) return;
    if (object.nextNamesake_) {
        found->second = object.nextNamesake_;
    } else {
        chains().erase(found);
    }
}

GameObject* NameIndex::first(std::string_view name) {
    auto found = chains().find(name);
    return found == chains().end() ? nullptr : found->second;
}

GameObject* NameIndex::next(const GameObject& object) {
    return object.nextNamesake_;
}

}  // namespace engine
