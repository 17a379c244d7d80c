/*
 * Cuts polygons into triangles by ear clipping, working on rings of indices into one point list.
 * Both overloads make the outline ring counter-clockwise and hand it to clip, which emits
 * clockwise triples. The overload with holes first flattens everything onto x and z, then lets
 * bridge splice each clockwise hole into the ring, leaving a single loop for clip. Too few points,
 * a near-zero area or a failed step gives nullopt, and triangles found so far are dropped.
 */
#include "engine/core/EarClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kEpsilon = 1e-7f;

// Twice the signed area of o, a, b: positive when b lies left of the line from o to a, 0 when the
// three are in line.
float cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Positive for a counter-clockwise ring: the square (0,0), (1,0), (1,1), (0,1) gives 1. The sum
// runs in double because large products may nearly cancel.
float signedArea(const std::vector<Vector2>& points) {
    double area = 0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        area += static_cast<double>(points[j].x) * points[i].y -
                static_cast<double>(points[i].x) * points[j].y;
    }
    return static_cast<float>(area / 2);
}

bool samePoint(Vector2 a, Vector2 b) {
    return std::fabs(a.x - b.x) <= kEpsilon && std::fabs(a.y - b.y) <= kEpsilon;
}

// The corners a, b, c must run counter-clockwise. Points on an edge count as inside.
bool inTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return cross(a, b, p) >= -kEpsilon && cross(b, c, p) >= -kEpsilon &&
           cross(c, a, p) >= -kEpsilon;
}

// Ear clipping of a counter-clockwise ring of point indices, which may visit a point twice
// (the bridges to holes). Triangles go to `out` as clockwise index triples.
bool clip(const std::vector<Vector2>& points, std::vector<int> ring, std::vector<int>& out) {
    const auto isEar = [&](std::size_t at) {
        const std::size_t n = ring.size();
        const Vector2 a = points[ring[(at + n - 1) % n]];
        const Vector2 b = points[ring[at]];
        const Vector2 c = points[ring[(at + 1) % n]];
        if (cross(a, b, c) <= kEpsilon) return false;
        for (std::size_t k = 0; k < n; ++k) {
            const Vector2 p = points[ring[k]];
            // Bridge ends occur twice in the ring, so corners are skipped by position, not by
            // index; otherwise a corner's twin would block its own ear.
            if (samePoint(p, a) || samePoint(p, b) || samePoint(p, c)) continue;
            if (inTriangle(p, a, b, c)) return false;
        }
        return true;
    };
    // Each pass removes one vertex; a pass without an ear drops a straight vertex, else fails.
    while (ring.size() > 3) {
        const std::size_t n = ring.size();
        std::size_t found = n;
        for (std::size_t at = 0; at < n && found == n; ++at) {
            if (isEar(at)) found = at;
        }
        if (found < n) {
            // Next, corner, previous reverses the ring's direction: the square 0 1 2 3 gives 1 0
            // 3, then 3 2 1 from the last three.
            out.insert(out.end(), {ring[(found + 1) % n], ring[found], ring[(found + n - 1) % n]});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(found));
            continue;
        }
        // Dropping a vertex in line with its neighbours changes the area by next to nothing and
        // may free an ear.
        std::size_t straight = n;
        for (std::size_t at = 0; at < n && straight == n; ++at) {
            const Vector2 a = points[ring[(at + n - 1) % n]];
            const Vector2 c = points[ring[(at + 1) % n]];
            if (std::fabs(cross(a, points[ring[at]], c)) <= kEpsilon) straight = at;
        }
        if (straight == n) return false;
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(straight));
    }
    // A flat remainder adds no triangle but still counts as success.
    if (ring.size() == 3 && cross(points[ring[0]], points[ring[1]], points[ring[2]]) > kEpsilon) {
        out.insert(out.end(), ring.rbegin(), ring.rend());
    }
    return true;
}

std::vector<int> ringOf(int first, int count, bool reversed) {
    std::vector<int> ring(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ring[static_cast<std::size_t>(i)] = first + i;
    // Only the indices turn round, so first 4 and count 3 give 6 5 4 and the results still refer
    // to the stored point order.
    if (reversed) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Joins a hole (clockwise) into the ring through a bridge from its rightmost point to a point
// of the ring it can see.
bool bridge(const std::vector<Vector2>& points, std::vector<int>& ring,
            const std::vector<int>& hole) {
    std::size_t right = 0;
    for (std::size_t i = 1; i < hole.size(); ++i) {
        if (points[hole[i]].x > points[hole[right]].x) right = i;
    }
    const Vector2 m = points[hole[right]];
    // The nearest ring edge crossed by a ray from m towards +x.
    float nearest = std::numeric_limits<float>::max();
    std::size_t edge = ring.size();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vector2 a = points[ring[i]];
        const Vector2 b = points[ring[(i + 1) % ring.size()]];
        // Level edges are skipped, which also keeps the divisor below from being zero; edges
        // wholly above or below the ray cannot meet it.
        if (a.y == b.y || std::max(a.y, b.y) < m.y || std::min(a.y, b.y) > m.y) continue;
        const float x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < m.x - kEpsilon || x >= nearest) continue;
        nearest = x;
        edge = i;
    }
    // Without an edge to the right of the hole, as when it lies beyond the outline, there is
    // nothing to bridge to.
    if (edge == ring.size()) return false;
    const std::size_t ia = edge;
    const std::size_t ib = (edge + 1) % ring.size();
    std::size_t visible = points[ring[ia]].x > points[ring[ib]].x ? ia : ib;
    const Vector2 hit{nearest, m.y};
    const Vector2 p = points[ring[visible]];
    // A ring point inside (m, hit, p) hides p: take the one at the smallest angle to the ray.
    if (!samePoint(hit, p)) {
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vector2 q = points[ring[i]];
            if (samePoint(q, p) || q.x < m.x) continue;
            // The corner order follows the sign of cross because inTriangle expects
            // counter-clockwise corners.
            const bool inside =
                cross(m, hit, p) > 0 ? inTriangle(q, m, hit, p) : inTriangle(q, m, p, hit);
            if (!inside) continue;
            const float angle = std::fabs(std::atan2(q.y - m.y, q.x - m.x));
            if (angle < best) {
                best = angle;
                visible = i;
            }
        }
    }
    // The hole is walked from its rightmost point round to that point again, then the ring point
    // is repeated. Ring 0 1 2 3 with visible 1 and hole 6 5 4 with right 1 gives 0 1 5 4 6 5 1 2
    // 3.
    std::vector<int> joined(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(visible) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k)
        joined.push_back(hole[(right + k) % hole.size()]);
    joined.push_back(ring[visible]);
    joined.insert(joined.end(), ring.begin() + static_cast<std::ptrdiff_t>(visible) + 1,
                  ring.end());
    ring = std::move(joined);
    return true;
}

}  // namespace

std::optional<std::vector<int>> EarClipping::triangulate(const std::vector<Vector2>& outline) {
    if (outline.size() < 3) return std::nullopt;
    const float area = signedArea(outline);
    if (std::fabs(area) <= kEpsilon) return std::nullopt;
    std::vector<int> triangles;
    if (!clip(outline, ringOf(0, static_cast<int>(outline.size()), area < 0), triangles)) {
        return std::nullopt;
    }
    return triangles;
}

std::optional<std::vector<Vector3>> EarClipping::triangulate(
    const std::vector<Vector3>& outline, const std::vector<std::vector<Vector3>>& holes) {
    if (outline.size() < 3) return std::nullopt;
    std::vector<Vector2> points;
    for (const Vector3& p : outline) points.push_back({p.x, p.z});
    const float area = signedArea(points);
    if (std::fabs(area) <= kEpsilon) return std::nullopt;
    std::vector<int> ring = ringOf(0, static_cast<int>(points.size()), area < 0);

    std::vector<std::vector<int>> holeRings;
    for (const auto& hole : holes) {
        if (hole.size() < 3) continue;
        // Taken before the hole's points are appended, so its indices start after those already
        // stored.
        const int first = static_cast<int>(points.size());
        std::vector<Vector2> flat;
        for (const Vector3& p : hole) flat.push_back({p.x, p.z});
        points.insert(points.end(), flat.begin(), flat.end());
        // Holes run clockwise.
        holeRings.push_back(ringOf(first, static_cast<int>(flat.size()), signedArea(flat) > 0));
    }
    // Rightmost holes go first: a hole's ray runs towards +x and may meet a hole on that side,
    // which must already be part of the ring.
    std::sort(holeRings.begin(), holeRings.end(), [&](const auto& a, const auto& b) {
        const auto maxX = [&](const std::vector<int>& r) {
            float x = -std::numeric_limits<float>::max();
            for (int i : r) x = std::max(x, points[static_cast<std::size_t>(i)].x);
            return x;
        };
        return maxX(a) > maxX(b);
    });
    for (const auto& hole : holeRings) {
        if (!bridge(points, ring, hole)) return std::nullopt;
    }
    std::vector<int> triangles;
    if (!clip(points, ring, triangles)) return std::nullopt;
    std::vector<Vector3> corners;
    // The corners come out three per triangle, all at the height of the outline's first point; the
    // y of the other points is not used.
    const float height = outline.front().y;
    for (int i : triangles) {
        const Vector2 p = points[static_cast<std::size_t>(i)];
        corners.push_back({p.x, height, p.y});
    }
    return corners;
}

}  // namespace engine
