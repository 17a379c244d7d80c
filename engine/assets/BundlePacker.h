#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/Bytes.h"

namespace engine {

class BundleManifest;

// What goes into one bundle.
struct BundleSource {
    struct Item {
        std::string name;
        AssetKind kind;
        Bytes data;
        Json sprites;  // atlases only
    };
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<Item> assets;
};

// Builds bundles and the manifest bundle. Every asset is checked on the way in (pictures decode,
// JSON parses, sprites lie inside their texture), so a bad source fails the build, not the game.
//
// Source folders: a folder holding "bundle.json" is a bundle named by its path under the root.
// Its "bundle.json" may list "dependencies" and "atlases" ({name: {"texture": file, "sprites":
// [...]}}); every other file in it is an asset named by its file name without extension, of a
// kind read from the extension. Files outside bundle folders are copied as they are.
class BundlePacker {
  public:
    static std::optional<Bytes> pack(const BundleSource& source, std::string* error = nullptr);
    static std::optional<Bytes> packManifest(const std::string& name,
                                             const BundleManifest& manifest,
                                             std::string* error = nullptr);
    static std::optional<BundleSource> readSourceFolder(const std::filesystem::path& folder,
                                                        const std::string& name,
                                                        std::string* error = nullptr);
    // Writes every bundle and the manifest bundle (named `platform`) under `output`.
    static bool packFolder(const std::filesystem::path& source, const std::filesystem::path& output,
                           const std::string& platform, std::string* error = nullptr);
};

}  // namespace engine
