#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"
#include "engine/core/Bytes.h"

namespace testsupport {

// A bundle holding one asset, packed and opened in memory; null when packing fails.
std::shared_ptr<engine::Bundle> oneAssetBundle(const std::string& bundleName,
                                               const std::string& assetName, engine::AssetKind kind,
                                               engine::Bytes data);

}  // namespace testsupport
