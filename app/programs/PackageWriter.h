/*
 * Packs assets into bundle files under one folder, then writes a manifest bundle there that lists
 * them. Each bundle is packed in memory, written below the folder, and recorded only once both
 * steps succeed. The manifest call merges that record with the manifest already on disk, so it has
 * to come after the bundles it should name.
 */
#pragma once

// Writes bundles into a package's resource folder for the sample programs, and the manifest
// bundle naming them.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/BundlePacker.h"
#include "engine/storage/FileSystem.h"

namespace samples {

inline constexpr const char* kPlatform = "Android";

class PackageWriter {
  public:
    PackageWriter(std::string program, std::string folder)
        : program_(std::move(program)), folder_(std::move(folder)) {}

    bool bundle(const std::string& name, const std::string& asset, engine::AssetKind kind,
                engine::Bytes data, engine::Json sprites = {}) {
        return bundle(name, {{asset, kind, std::move(data), std::move(sprites)}});
    }
    bool bundle(const std::string& name, std::vector<engine::BundleSource::Item> assets) {
        engine::BundleSource source;
        source.name = name;
        source.assets = std::move(assets);
        std::string error;
        // The error string goes in by reference, so write() sees the message pack() leaves in it,
        // whichever argument is evaluated first.
        if (!write(name, engine::BundlePacker::pack(source, &error), error)) return false;
        // Recorded with an empty dependency list, and only after the file is written, so a failed
        // bundle adds no name to the manifest.
        written_[name] = {};
        return true;
    }
    // The manifest the loader reads first, beside the bundles it names; the bundles that an
    // earlier program named in it stay named.
    bool manifest() {
        std::map<std::string, std::vector<std::string>> named = written_;
        const std::string path = folder_ + "/" + kPlatform;
        if (auto earlier =
                engine::FileSystem::isFile(path) ? engine::Bundle::openFile(path) : nullptr) {
            auto list = earlier->load<engine::BundleManifest>(engine::BundleManifest::kAssetName,
                                                              engine::AssetKind::Manifest);
            // try_emplace leaves an existing key alone, so a bundle rewritten in this run keeps
            // its new list, not the earlier one.
            for (const std::string& name : list ? list->allBundles() : std::vector<std::string>{})
                named.try_emplace(name, list->allDependencies(name));
        }
        std::string error;
        return write(
            kPlatform,
            engine::BundlePacker::packManifest(kPlatform, engine::BundleManifest(named), &error),
            error);
    }

  private:
    bool write(const std::string& name, const std::optional<engine::Bytes>& packed,
               const std::string& error) {
        if (!packed) {
            std::fprintf(stderr, "%s: %s: %s\n", program_.c_str(), name.c_str(), error.c_str());
            return false;
        }
        // A name may hold slashes: "roles/role0" needs the folder "roles" made first. The slash
        // added here means rfind always finds one.
        std::string path = folder_ + "/" + name;
        engine::FileSystem::makeDirectories(path.substr(0, path.rfind('/')));
        return engine::FileSystem::writeAllBytes(path, *packed);
    }

    std::string program_;
    std::string folder_;
    std::map<std::string, std::vector<std::string>> written_;
};

}  // namespace samples
