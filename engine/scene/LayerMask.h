#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 object layers by name, and masks of layers (bit n for layer n).
class LayerMask {
  public:
    static constexpr int kEverything = -1;
    static constexpr int kLayerCount = 32;

    // The layer of that name, or -1.
    static int nameToLayer(std::string_view name);
    // Empty for unnamed or out-of-range layers.
    static std::string layerToName(int layer);
    // Unknown names add nothing.
    static int getMask(std::initializer_list<std::string_view> names);
    // Names a layer (project settings); layers 0 "Default", 2 "Ignore Raycast" and 5 "UI" are
    // named from the start.
    static void setLayerName(int layer, std::string name);
    static void reset();
};

}  // namespace engine
