#pragma once

#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/Bundle.h"
#include "engine/Bytes.h"

namespace testsupport {

// A bundle holding one asset, packed and opened in memory; null when packing fails.
std::shared_ptr<engine::Bundle> oneAssetBundle(const std::string& bundleName,
                                               const std::string& assetName, engine::AssetKind kind,
                                               engine::Bytes data);

}  // namespace testsupport
