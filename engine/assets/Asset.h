#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Kinds of assets a bundle holds; the names are those of the bundle index.
enum class AssetKind {
    Text,
    Texture,
    SpriteAtlas,
    Prefab,
    AudioClip,
    Font,
    Material,
    Shader,
    Scene,
    Manifest
};

std::string_view assetKindName(AssetKind kind);
std::optional<AssetKind> assetKindFromName(std::string_view name);

// Something loaded from a bundle. Destroying it marks it dead for every holder; the memory
// goes with the last holder.
class Asset {
  public:
    Asset(std::string name, AssetKind kind) : name_(std::move(name)), kind_(kind) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    const std::string& name() const { return name_; }
    AssetKind kind() const { return kind_; }
    bool isDestroyed() const { return destroyed_.load(); }
    void destroy() { destroyed_.store(true); }

  private:
    std::string name_;
    AssetKind kind_;
    std::atomic<bool> destroyed_{false};
};

}  // namespace engine
