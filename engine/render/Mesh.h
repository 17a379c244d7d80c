#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Vertices, texture coordinates, optional colours and triangle lists (one per sub-mesh, each
// drawn with the renderer's material of the same index).
class Mesh {
  public:
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;

    const std::vector<std::uint32_t>& triangles(std::size_t subMesh = 0) const;
    // False (nothing changed) when an index points past the vertices or the count is not a
    // multiple of three.
    bool setTriangles(std::vector<std::uint32_t> indices, std::size_t subMesh = 0);
    std::size_t subMeshCount() const { return subMeshes_.size(); }

    // The mesh as data, in the format of object descriptions:
    //   {"vertices": [[x, y, z], ...], "uvs": [[u, v], ...], "colors": [[r, g, b, a], ...],
    //    "triangles": [[i, ...], ...]}  (one index list per sub-mesh; uvs and colors optional)
    nlohmann::ordered_json toJson() const;
    // Null with the reason in `error` when the data is not such a mesh: uvs or colours that are
    // not one per vertex, an index past the vertices, a list not made of triangles.
    static std::shared_ptr<Mesh> fromJson(const nlohmann::ordered_json& data, std::string& error);

    // A unit quad in the xy plane centred on the origin, facing -z.
    static std::shared_ptr<Mesh> quad();
    // A unit-diameter sphere.
    static std::shared_ptr<Mesh> sphere(int segments = 16);

  private:
    std::vector<std::vector<std::uint32_t>> subMeshes_{1};
};

}  // namespace engine
