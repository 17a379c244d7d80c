#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

// Resources built into the package, by path without suffix ("ui/logo"): pictures load as 2D
// textures, other files as text assets. Each loads once and is kept until nobody else holds
// it and unused assets are unloaded. Main thread only.
class Resources {
  public:
    // Null (logged) when there is no such resource, the path leaves the package or the picture
    // does not decode.
    static std::shared_ptr<Asset> load(std::string_view path);
    // Forgets the resources and bundle assets that nobody holds; gives how many.
    static std::size_t unloadUnusedAssets();
    // Forgets every loaded resource (tests).
    static void reset();
};

}  // namespace engine
