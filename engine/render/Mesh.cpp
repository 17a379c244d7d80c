#include "engine/render/Mesh.h"

#include <numbers>

#include "engine/core/Log.h"

namespace engine {

const std::vector<std::uint32_t>& Mesh::triangles(std::size_t subMesh) const {
    static const std::vector<std::uint32_t> none;
    return subMesh < subMeshes_.size() ? subMeshes_[subMesh] : none;
}

bool Mesh::setTriangles(std::vector<std::uint32_t> indices, std::size_t subMesh) {
    if (indices.size() % 3 != 0) {
        Log::error("mesh triangles: index count is not a multiple of 3");
        return false;
    }
    for (auto index : indices) {
        if (index >= vertices.size()) {
            Log::error("mesh triangles: index " + std::to_string(index) + " past " +
                       std::to_string(vertices.size()) + " vertices");
            return false;
        }
    }
    if (subMesh >= subMeshes_.size()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(indices);
    return true;
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    mesh->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    mesh->setTriangles({0, 1, 2, 2, 3, 0});
    return mesh;
}

std::shared_ptr<Mesh> Mesh::sphere(int segments) {
    auto mesh = std::make_shared<Mesh>();
    if (segments < 3) segments = 3;
    const float pi = std::numbers::pi_v<float>;
    for (int ring = 0; ring <= segments; ++ring) {
        float v = static_cast<float>(ring) / segments;
        float polar = v * pi;
        for (int step = 0; step <= segments; ++step) {
            float u = static_cast<float>(step) / segments;
            float azimuth = u * 2 * pi;
            mesh->vertices.push_back({0.5f * std::sin(polar) * std::cos(azimuth),
                                      0.5f * std::cos(polar),
                                      0.5f * std::sin(polar) * std::sin(azimuth)});
            mesh->uvs.push_back({u, 1 - v});
        }
    }
    std::vector<std::uint32_t> indices;
    auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(segments); ++ring) {
        for (std::uint32_t step = 0; step < static_cast<std::uint32_t>(segments); ++step) {
            std::uint32_t a = ring * row + step, b = a + row;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->setTriangles(std::move(indices));
    return mesh;
}

}  // namespace engine
