#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

void MeshRenderer::readFields(const ComponentFields& fields) {
    Renderer::readFields(fields);
    if (!fields.has("mesh")) return;
    std::string error;
    auto mesh = Mesh::fromJson(fields.json()["mesh"], error);
    if (!mesh) {
        Log::warning(gameObject()->name() + ": mesh field refused: " + error);
        return;
    }
    mesh_ = std::move(mesh);
}

bool MeshRenderer::record(std::size_t index, DrawCommand& out) const {
    if (!mesh_ || mesh_->triangles(index).empty()) return false;
    applyMaterial(index, out);
    out.kind = DrawKind::Mesh;
    out.positions = mesh_->vertices;
    out.uvs = mesh_->uvs;
    out.uvs.resize(out.positions.size());
    out.colors = mesh_->colors;
    out.colors.resize(out.positions.size(), Color::white());
    out.indices = mesh_->triangles(index);
    return true;
}

}  // namespace engine
