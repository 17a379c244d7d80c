/*
 * Maps layer numbers to names through one table for the whole program, where the index is the
 * layer; lookups by name scan it from layer 0, so the lowest layer wins when two share a name.
 */
#include "engine/scene/LayerMask.h"

#include <array>

namespace engine {
namespace {

using Names = std::array<std::string, LayerMask::kLayerCount>;

Names defaults() {
    Names names;
    names[0] = "Default";
    names[2] = "Ignore Raycast";
    names[5] = "UI";
    return names;
}

Names& names() {
    static Names n = defaults();
    return n;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match layer 1.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i) {
        if (names()[i] == name) return i;
    }
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    return layer >= 0 && layer < kLayerCount ? names()[layer] : std::string();
}

int LayerMask::getMask(std::initializer_list<std::string_view> layerNames) {
    unsigned mask = 0;
    for (auto name : layerNames) {
        int layer = nameToLayer(name);
        // "Default" and "UI" give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

void LayerMask::setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) names()[layer] = std::move(name);
}

void LayerMask::reset() {
    names() = defaults();
}

}  // namespace engine
