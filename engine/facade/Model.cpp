/*
 * Stores values of any type under text names.
 */
#include "engine/facade/Model.h"

namespace engine {

void Model::registerProxy(std::string name, std::any proxy) {
    proxies_[std::move(name)] = std::move(proxy);
}

const std::any* Model::retrieveProxy(std::string_view name) const {
    auto found = proxies_.find(name);
    // The pointer leads into the map: it lasts until the name is removed, and registering the name
    // again changes the value behind it.
    return found == proxies_.end() ? nullptr : &found->second;
}

bool Model::removeProxy(std::string_view name) {
    auto found = proxies_.find(name);
    if (found == proxies_.end()) return false;
    proxies_.erase(found);
    return true;
}

}  // namespace engine
