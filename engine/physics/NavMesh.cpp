/*
 * Stores walkable triangles in one list for the whole process and finds the walkable point nearest
 * to a position by trying each triangle of the areas asked for. Surfaces are checked when added,
 * so the search indexes vertices and shifts by area without further tests. The cost of a query
 * grows with the number of triangles in the matching areas.
 */
#include "engine/physics/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Surface {
    int id;
    int area;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

struct Surfaces {
    std::vector<Surface> list;
    // Ids begin at 1 because addSurface returns 0 for a refusal.
    int nextId = 1;
};

Surfaces& surfaces() {
    static Surfaces s;
    return s;
}

// The point of triangle abc nearest to p (by regions of the triangle's Voronoi diagram).
Vector3 nearestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vector3::dot(ab, ap), d2 = Vector3::dot(ac, ap);
    // Both projections point away from the triangle, so the corner a is nearest. The same test
    // follows for b and c, each before the edges that end there.
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::dot(ab, bp), d4 = Vector3::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // Beside edge ab. With a at the origin, b (4, 0, 0), c (0, 0, 4) and p (1, 2, -1), d1 is 4, d3
    // is -12 and vc is -64, so the answer is a quarter of the way along: (1, 0, 0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::dot(ab, cp), d6 = Vector3::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    float sum = va + vb + vc;
    if (sum == 0) return a;  // a degenerate triangle
    // Here p lies over the inside of the face, and the three areas, divided by their sum, weigh
    // the corners.
    return a + ab * (vb / sum) + ac * (vc / sum);
}

}  // namespace

int NavMesh::addSurface(std::vector<Vector3> vertices, std::vector<int> indices, int area) {
    // The area picks a bit of a 32-bit mask, so anything outside 0..31 would make the shift in
    // samplePosition undefined.
    bool fits = indices.size() % 3 == 0 && area >= 0 && area < 32 &&
                std::all_of(indices.begin(), indices.end(), [&](int i) {
                    return i >= 0 && static_cast<std::size_t>(i) < vertices.size();
                });
    if (!fits) {
        Log::error("navigation surface refused: bad triangle indices or area " +
                   std::to_string(area));
        return 0;
    }
    auto& s = surfaces();
    // The counter survives clear, so an old id cannot come to mean a newer surface.
    int id = s.nextId++;
    s.list.push_back({id, area, std::move(vertices), std::move(indices)});
    return id;
}

void NavMesh::removeSurface(int id) {
    std::erase_if(surfaces().list, [id](const Surface& s) { return s.id == id; });
}

void NavMesh::clear() {
    surfaces().list.clear();
}

std::optional<NavMeshHit> NavMesh::samplePosition(Vector3 source, float maxDistance, int areaMask) {
    std::optional<NavMeshHit> best;
    float limit = maxDistance * maxDistance;
    // Unsigned, so that kAllAreas (-1) becomes 32 set bits and area 31 can be tested.
    auto mask = static_cast<unsigned>(areaMask);
    for (const auto& surface : surfaces().list) {
        if (!(mask & (1u << surface.area))) continue;
        const auto& v = surface.vertices;
        for (std::size_t i = 0; i + 2 < surface.indices.size(); i += 3) {
            Vector3 point = nearestOnTriangle(source, v[surface.indices[i]],
                                              v[surface.indices[i + 1]], v[surface.indices[i + 2]]);
            float squared = (point - source).sqrMagnitude();
            if (squared > limit) continue;
            // Shrinks the search to the best point so far. Squares are compared throughout, and a
            // root is taken only when a candidate is kept.
            limit = squared;
            best = NavMeshHit{point, std::sqrt(squared), surface.area, true};
        }
    }
    return best;
}

}  // namespace engine
