/*
 * Checks index lists, converts a mesh to and from JSON, and builds the ready-made quad and sphere.
 * Index lists are stored through setTriangles, which compares them with the vertices present at
 * that moment, so vertices must be filled first; fromJson, quad and sphere all work in that order.
 * The vertex list is public and is not checked again afterwards, so code that shortens it has to
 * set the triangles anew.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {

// An index past the sub-meshes gives a shared empty list, so callers can test empty() without
// asking for the count first. The reference points into the mesh and should not be kept across a
// setTriangles call.
const std::vector<std::uint32_t>& Mesh::triangles(std::size_t subMesh) const {
    static const std::vector<std::uint32_t> none;
    return subMesh < subMeshes_.size() ? subMeshes_[subMesh] : none;
}

bool Mesh::setTriangles(std::vector<std::uint32_t> indices, std::size_t subMesh) {
    // Zero is a multiple of three, so an empty list passes and clears the sub-mesh.
    if (indices.size() % 3 != 0) {
        Log::error("mesh triangles: index count is not a multiple of 3");
        return false;
    }
    // The whole list is checked before anything is stored, which is what leaves the old triangles
    // in place on failure.
    for (auto index : indices) {
        if (index >= vertices.size()) {
            Log::error("mesh triangles: index " + std::to_string(index) + " past " +
                       std::to_string(vertices.size()) + " vertices");
            return false;
        }
    }
    // Sub-meshes skipped over become empty lists: setting sub-mesh 3 on a new mesh, which has one
    // list, makes four, with 1 and 2 empty.
    if (subMesh >= subMeshes_.size()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(indices);
    return true;
}

namespace {

using Json = nlohmann::ordered_json;

// Each item of the list as `size` numbers; false when an item has another shape.
template <std::size_t size>
bool readTuples(const Json& list, std::vector<std::array<float, size>>& out) {
    // A missing key reaches this as a null value and is refused here, while an empty list is
    // accepted. On failure `out` keeps the items read so far, so callers must drop it.
    if (!list.is_array()) return false;
    for (const Json& item : list) {
        if (!item.is_array() || item.size() != size) return false;
        std::array<float, size> values{};
        for (std::size_t i = 0; i < size; ++i) {
            if (!item[i].is_number()) return false;
            values[i] = item[i].get<float>();
        }
        out.push_back(values);
    }
    return true;
}

}  // namespace

Json Mesh::toJson() const {
    // The inner braces form a pair that begins with a string, which the JSON library turns into an
    // object with that key rather than into a nested list.
    Json data = {{"vertices", Json::array()}};
    for (const Vector3& v : vertices) data["vertices"].push_back({v.x, v.y, v.z});
    if (!uvs.empty()) {
        data["uvs"] = Json::array();
        for (const Vector2& uv : uvs) data["uvs"].push_back({uv.x, uv.y});
    }
    if (!colors.empty()) {
        data["colors"] = Json::array();
        for (const Color& c : colors) data["colors"].push_back({c.r, c.g, c.b, c.a});
    }
    // Written even when there are no triangles, because fromJson refuses data without this list; a
    // new mesh gives [[]].
    data["triangles"] = Json::array();
    for (const auto& indices : subMeshes_) data["triangles"].push_back(indices);
    return data;
}

std::shared_ptr<Mesh> Mesh::fromJson(const Json& data, std::string& error) {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> colors;
    // The object test comes first because value() throws on anything that is not an object.
    if (!data.is_object() || !readTuples(data.value("vertices", Json()), points)) {
        error = "vertices are not a list of [x, y, z]";
        return nullptr;
    }
    // An empty uvs list is refused too unless there are no vertices; a mesh without uvs leaves the
    // key out, as toJson does.
    if (data.contains("uvs") && (!readTuples(data["uvs"], uvs) || uvs.size() != points.size())) {
        error = "uvs are not one [u, v] per vertex";
        return nullptr;
    }
    if (data.contains("colors") &&
        (!readTuples(data["colors"], colors) || colors.size() != points.size())) {
        error = "colors are not one [r, g, b, a] per vertex";
        return nullptr;
    }
    auto mesh = std::make_shared<Mesh>();
    for (const auto& p : points) mesh->vertices.push_back({p[0], p[1], p[2]});
    for (const auto& uv : uvs) mesh->uvs.push_back({uv[0], uv[1]});
    for (const auto& c : colors) mesh->colors.push_back({c[0], c[1], c[2], c[3]});
    const Json& triangles = data.value("triangles", Json());
    if (!triangles.is_array()) {
        error = "triangles are not a list of index lists";
        return nullptr;
    }
    // With an empty outer list the loop does not run and the mesh keeps the single empty sub-mesh
    // it was made with.
    for (std::size_t subMesh = 0; subMesh < triangles.size(); ++subMesh) {
        const Json& list = triangles[subMesh];
        std::vector<std::uint32_t> indices;
        // Only unsigned whole numbers count as indices, so -1 and 1.0 are both refused before the
        // conversion.
        bool whole = list.is_array() && std::all_of(list.begin(), list.end(), [](const Json& i) {
                         return i.is_number_unsigned();
                     });
        if (whole) indices = list.get<std::vector<std::uint32_t>>();
        if (!whole || !mesh->setTriangles(std::move(indices), subMesh)) {
            error = "triangle list " + std::to_string(subMesh) +
                    " is not made of triangles over the vertices";
            return nullptr;
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    mesh->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The two triangles share the diagonal from corner 0 (top left) to corner 2 (bottom right).
    mesh->setTriangles({0, 1, 2, 2, 3, 0});
    return mesh;
}

// Lays out segments + 1 rows of segments + 1 vertices from the top pole to the bottom one: 16
// segments give 17 * 17 = 289 vertices and 16 * 16 * 6 = 1536 indices.
std::shared_ptr<Mesh> Mesh::sphere(int segments) {
    auto mesh = std::make_shared<Mesh>();
    if (segments < 3) segments = 3;
    const float pi = std::numbers::pi_v<float>;
    for (int ring = 0; ring <= segments; ++ring) {
        float v = static_cast<float>(ring) / segments;
        float polar = v * pi;
        // The last step repeats the position of the first but with u = 1; without it the closing
        // strip would run the texture backwards from nearly 1 to 0.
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
            // `a` is a grid corner and `b` the one below it. With 16 segments, ring 1 and step 2
            // give a = 19 and b = 36, so the triangles are 19, 36, 20 and 20, 36, 37. At each pole
            // one triangle of the pair has no area, as a whole row meets there.
            std::uint32_t a = ring * row + step, b = a + row;
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->setTriangles(std::move(indices));
    return mesh;
}

}  // namespace engine
