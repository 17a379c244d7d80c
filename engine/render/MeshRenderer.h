#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a mesh, each sub-mesh with the material of the same index.
class MeshRenderer : public Renderer {
  public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

    // A mesh in the data (Mesh::toJson's format) under "mesh".
    void readFields(const ComponentFields& fields) override;

    std::size_t commandCount() const override { return mesh_ ? mesh_->subMeshCount() : 0; }
    bool record(std::size_t index, DrawCommand& out) const override;
    // Fills a command with sub-mesh `index` of a mesh; false when it has no triangles.
    static bool recordMesh(const Mesh* mesh, std::size_t index, DrawCommand& out);

  private:
    std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
