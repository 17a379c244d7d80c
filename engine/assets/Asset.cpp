/*
 * Maps asset kinds to the names used in bundle indexes and back, through one table that both
 * directions scan.
 */
#include "engine/assets/Asset.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// A new kind needs a row here and a larger array size; without a row its name reads "?" and the
// index cannot name it.
constexpr std::array<std::pair<AssetKind, std::string_view>, 10> kNames = {{
    {AssetKind::Text, "text"},
    {AssetKind::Texture, "texture"},
    {AssetKind::SpriteAtlas, "atlas"},
    {AssetKind::Prefab, "prefab"},
    {AssetKind::AudioClip, "audio"},
    {AssetKind::Font, "font"},
    {AssetKind::Material, "material"},
    {AssetKind::Shader, "shader"},
    {AssetKind::Scene, "scene"},
    {AssetKind::Manifest, "manifest"},
}};

}  // namespace

std::string_view assetKindName(AssetKind kind) {
    for (const auto& [k, name] : kNames)
        if (k == kind) return name;
    return "?";
}

// Matches the exact spelling, case included: "atlas" gives SpriteAtlas, "Atlas" gives nothing.
std::optional<AssetKind> assetKindFromName(std::string_view name) {
    for (const auto& [k, n] : kNames)
        if (n == name) return k;
    return std::nullopt;
}

}  // namespace engine
