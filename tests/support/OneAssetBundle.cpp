/*
 * Builds a bundle from one asset's name, kind and bytes by way of the engine's own packer, so
 * tests go through the real packing and opening code.
 */
#include "OneAssetBundle.h"

#include "engine/assets/BundlePacker.h"

namespace testsupport {

std::shared_ptr<engine::Bundle> oneAssetBundle(const std::string& bundleName,
                                               const std::string& assetName, engine::AssetKind kind,
                                               engine::Bytes data) {
    engine::BundleSource source;
    source.name = bundleName;
    // The bytes arrive by value and are moved on, so this step does not copy them.
    source.assets.push_back({assetName, kind, std::move(data), {}});
    auto packed = engine::BundlePacker::pack(source);
    return packed ? engine::Bundle::openMemory(*packed) : nullptr;
}

}  // namespace testsupport
