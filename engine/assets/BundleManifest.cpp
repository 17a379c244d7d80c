/*
 * Moves the dependency table between its JSON form and a sorted map, and answers lookups on it.
 * The lists are handed back as stored: their order and completeness are up to whoever built the
 * table.
 */
#include "engine/assets/BundleManifest.h"

namespace engine {

// The member's map uses another comparator and is thus another type, so the entries are copied
// over by range.
BundleManifest::BundleManifest(std::map<std::string, std::vector<std::string>> dependencies)
    : Asset(std::string(kAssetName), AssetKind::Manifest),
      dependencies_(dependencies.begin(), dependencies.end()) {}

std::shared_ptr<BundleManifest> BundleManifest::fromJson(const Json& tree) {
    auto bundles = tree.find("bundles");
    if (!tree.is_object() || bundles == tree.end() || !bundles->is_object()) return nullptr;
    std::map<std::string, std::vector<std::string>> dependencies;
    for (const auto& [name, list] : bundles->items()) {
        if (!list.is_array()) return nullptr;
        // Made before the list is read, so a bundle with an empty list still appears in
        // allBundles().
        auto& out = dependencies[name];
        for (const auto& dependency : list) {
            if (!dependency.is_string()) return nullptr;
            out.push_back(dependency.get<std::string>());
        }
    }
    return std::make_shared<BundleManifest>(std::move(dependencies));
}

Json BundleManifest::toJson() const {
    Json bundles = Json::object();
    for (const auto& [name, list] : dependencies_) bundles[name] = list;
    return Json{{"bundles", bundles}};
}

std::vector<std::string> BundleManifest::allBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, list] : dependencies_) names.push_back(name);
    return names;
}

std::vector<std::string> BundleManifest::allDependencies(std::string_view bundle) const {
    auto it = dependencies_.find(bundle);
    return it == dependencies_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace engine
