/*
 * Loads built-in files by path and keeps them in one process-wide map, so that repeated calls with
 * the same path share an object. A miss finds the file, reads it whole and picks the asset type by
 * suffix. Only a success enters the map, so a failed path is tried again at the next call.
 */
#include "engine/assets/Resources.h"

#include <map>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<Asset>, std::less<>>& loaded() {
    static std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets;
    return assets;
}

bool isPicture(const std::filesystem::path& file) {
    auto suffix = file.extension().string();
    return suffix == ".png" || suffix == ".jpg" || suffix == ".jpeg" || suffix == ".webp";
}

std::shared_ptr<Asset> read(const std::string& path) {
    auto file = Application::builtInFile(
        path, {".png", ".jpg", ".jpeg", ".webp", ".txt", ".bytes", ".json", ""});
    if (!file) {
        Log::warning("no built-in resource " + path);
        return nullptr;
    }
    auto bytes = FileSystem::readAllBytes(*file);
    if (!bytes) {
        Log::error("built-in resource unreadable: " + path);
        return nullptr;
    }
    if (!isPicture(*file)) return std::make_shared<DataAsset>(path, AssetKind::Text, *bytes);
    // A 1x1 placeholder: loadImage replaces its size and pixels, and logs the reason itself when
    // it fails.
    auto texture = std::make_shared<Texture2D>(1, 1, path);
    if (!texture->loadImage(*bytes)) return nullptr;
    return texture;
}

}  // namespace

std::shared_ptr<Asset> Resources::load(std::string_view path) {
    auto& assets = loaded();
    if (auto it = assets.find(path); it != assets.end()) return it->second;
    auto asset = read(std::string(path));
    if (asset) assets.emplace(std::string(path), asset);
    return asset;
}

std::size_t Resources::unloadUnusedAssets() {
    // A count of 1 is the map's own reference, so nobody else holds the asset.
    std::size_t count =
        std::erase_if(loaded(), [](const auto& entry) { return entry.second.use_count() == 1; });
    return count + Bundle::unloadUnusedAssets();
}

void Resources::reset() {
    loaded().clear();
}

}  // namespace engine
