#include "engine/render/MeshRenderer.h"

namespace engine {

bool MeshRenderer::record(std::size_t index, DrawCommand& out) const {
    if (!recordMesh(mesh_.get(), index, out)) return false;
    applyMaterial(index, out);
    return true;
}

bool MeshRenderer::recordMesh(const Mesh* mesh, std::size_t index, DrawCommand& out) {
    if (!mesh || mesh->triangles(index).empty()) return false;
    out.kind = DrawKind::Mesh;
    out.positions = mesh->vertices;
    out.uvs = mesh->uvs;
    out.uvs.resize(out.positions.size());
    out.colors = mesh->colors;
    out.colors.resize(out.positions.size(), Color::white());
    out.indices = mesh->triangles(index);
    return true;
}

}  // namespace engine
