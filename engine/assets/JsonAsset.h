#pragma once

#include "engine/assets/Asset.h"
#include "engine/codec/JsonReader.h"

namespace engine {

// An asset kept as a JSON tree: prefabs and scenes (objects with components by class name and
// their field values) and materials (a shader name and its properties).
class JsonAsset : public Asset {
  public:
    JsonAsset(std::string name, AssetKind kind, Json tree)
        : Asset(std::move(name), kind), tree_(std::move(tree)) {}

    const Json& tree() const { return tree_; }

  private:
    Json tree_;
};

}  // namespace engine
