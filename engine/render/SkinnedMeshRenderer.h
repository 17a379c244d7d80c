#pragma once

#include <memory>
#include <optional>

#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"

namespace engine {

// A model's mesh whose vertices follow its bones. Models arrive posed, so it draws its mesh
// as a mesh renderer does and keeps the skinning settings that scripts tune.
class SkinnedMeshRenderer : public Renderer {
  public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    // Bones per vertex; follows the quality settings unless set.
    BlendWeights quality() const;
    void setQuality(BlendWeights weights) { quality_ = weights; }
    bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
    void setUpdateWhenOffscreen(bool update) { updateWhenOffscreen_ = update; }

    std::size_t commandCount() const override { return mesh_ ? mesh_->subMeshCount() : 0; }
    bool record(std::size_t index, DrawCommand& out) const override;

  private:
    std::shared_ptr<Mesh> mesh_;
    std::optional<BlendWeights> quality_;
    bool updateWhenOffscreen_ = false;
};

}  // namespace engine
