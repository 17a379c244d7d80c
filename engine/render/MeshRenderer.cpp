/*
 * Reads a mesh from component data and copies its sub-meshes into draw commands. Positions stay in
 * object space here; RenderRecorder moves them to the screen afterwards.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

void MeshRenderer::readFields(const ComponentFields& fields) {
    Renderer::readFields(fields);
    if (!fields.has("mesh")) return;
    std::string error;
    auto mesh = Mesh::fromJson(fields.json()["mesh"], error);
    // A refused mesh leaves the one set before in place.
    if (!mesh) {
        Log::warning(gameObject()->name() + ": mesh field refused: " + error);
        return;
    }
    mesh_ = std::move(mesh);
}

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
    // Gives each vertex a uv and a colour even when the mesh has none; white stands in for missing
    // colours.
    out.uvs.resize(out.positions.size());
    out.colors = mesh->colors;
    out.colors.resize(out.positions.size(), Color::white());
    out.indices = mesh->triangles(index);
    return true;
}

}  // namespace engine
