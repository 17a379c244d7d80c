#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/codec/JsonReader.h"

namespace engine {

// The list of every bundle with all its dependencies, direct and indirect, in loading order
// (a dependency comes before the bundles that need it).
class BundleManifest : public Asset {
  public:
    static constexpr std::string_view kAssetName = "AssetBundleManifest";

    explicit BundleManifest(std::map<std::string, std::vector<std::string>> dependencies);
    // {"bundles": {"name": ["dep", ...], ...}}; nullptr for any other shape.
    static std::shared_ptr<BundleManifest> fromJson(const Json& tree);
    Json toJson() const;

    std::vector<std::string> allBundles() const;
    // Empty for a bundle the manifest does not know.
    std::vector<std::string> allDependencies(std::string_view bundle) const;

  private:
    std::map<std::string, std::vector<std::string>, std::less<>> dependencies_;
};

}  // namespace engine
