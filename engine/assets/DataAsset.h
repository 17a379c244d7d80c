#pragma once

#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Bytes.h"

namespace engine {

// An asset kept as its bytes: texts and raw bytes, audio clips, fonts and shader sources.
class DataAsset : public Asset {
  public:
    DataAsset(std::string name, AssetKind kind, Bytes bytes)
        : Asset(std::move(name), kind), bytes_(std::move(bytes)) {}

    const Bytes& bytes() const { return bytes_; }
    std::string text() const { return std::string(asText(bytes_)); }

  private:
    Bytes bytes_;
};

}  // namespace engine
