/*
 * Finds where a ray enters a sphere or a capsule, and turns a capsule in an object's local space
 * into a world one. The capsule test runs the sphere test on both ends, solves a quadratic for the
 * side and keeps the nearest result. All of it relies on the ray's direction having unit length,
 * since the distances are read straight from dot products. No state is kept between calls.
 */
#include "engine/physics/RayShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace engine {
namespace {

constexpr float kEpsilon = 1e-6f;

float component(Vector3 v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

Vector3 closestOnSegment(Vector3 point, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float lengthSquared = ab.sqrMagnitude();
    // A segment of almost no length counts as a point, which also keeps the division below away
    // from zero.
    if (lengthSquared < kEpsilon) return a;
    float t = std::clamp(Vector3::dot(point - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

void keepNearest(std::optional<ShapeHit>& nearest, std::optional<ShapeHit> candidate) {
    if (candidate && (!nearest || candidate->distance < nearest->distance)) nearest = candidate;
}

}  // namespace

std::optional<ShapeHit> raySphere(const Ray& ray, Vector3 centre, float radius) {
    Vector3 toCentre = centre - ray.origin;
    float radiusSquared = radius * radius;
    if (toCentre.sqrMagnitude() < radiusSquared) return std::nullopt;
    // `along` is the distance to the point of the ray nearest the centre. With the centre 5 ahead
    // and radius 1, a dead-centre ray has missSquared 0 and enters at 5 - 1 = 4.
    float along = Vector3::dot(toCentre, ray.direction);
    float missSquared = toCentre.sqrMagnitude() - along * along;
    if (along < 0 || missSquared > radiusSquared) return std::nullopt;
    float distance = along - std::sqrt(radiusSquared - missSquared);
    return ShapeHit{distance, (ray.point(distance) - centre).normalized()};
}

Capsule worldCapsule(const Transform& transform, Vector3 centre, float radius, float height,
                     int axis) {
    Vector3 scale = transform.lossyScale();
    Vector3 localAxis =
        axis == 0 ? Vector3::right() : (axis == 1 ? Vector3::up() : Vector3::forward());
    float across = 0;
    for (int other = 0; other < 3; ++other)
        if (other != axis) across = std::max(across, std::abs(component(scale, other)));
    Capsule capsule;
    capsule.radius = std::abs(radius) * across;
    // Height includes both caps, so the radius comes off each half: height 2 and radius 0.5 at
    // scale 1 leave 0.5 either side of the middle. A capsule shorter than its diameter collapses
    // to a sphere.
    float half = std::max(0.0f, std::abs(height * component(scale, axis)) / 2 - capsule.radius);
    Vector3 middle = transform.transformPoint(centre);
    Vector3 direction = transform.transformDirection(localAxis).normalized();
    capsule.a = middle - direction * half;
    capsule.b = middle + direction * half;
    return capsule;
}

std::optional<ShapeHit> rayCapsule(const Ray& ray, const Capsule& capsule) {
    float r = capsule.radius;
    if ((ray.origin - closestOnSegment(ray.origin, capsule.a, capsule.b)).sqrMagnitude() < r * r)
        return std::nullopt;
    std::optional<ShapeHit> nearest;
    keepNearest(nearest, raySphere(ray, capsule.a, r));
    keepNearest(nearest, raySphere(ray, capsule.b, r));
    Vector3 axis = capsule.b - capsule.a;
    float length = axis.magnitude();
    if (length < kEpsilon) return nearest;
    Vector3 u = axis / length;
    Vector3 m = ray.origin - capsule.a;
    // The side: the ray and the offset with their parts along the axis taken away.
    Vector3 dp = ray.direction - u * Vector3::dot(ray.direction, u);
    Vector3 mp = m - u * Vector3::dot(m, u);
    float a = dp.sqrMagnitude();
    float b = 2 * Vector3::dot(mp, dp);
    float c = mp.sqrMagnitude() - r * r;
    float discriminant = b * b - 4 * a * c;
    // A ray parallel to the axis leaves `a` near zero and can only enter through a cap, so the cap
    // result stands.
    if (a < kEpsilon || discriminant < 0) return nearest;
    float t = (-b - std::sqrt(discriminant)) / (2 * a);
    float s = Vector3::dot(m + ray.direction * t, u);
    // The quadratic describes an endless cylinder; only an entry ahead of the origin and between
    // the two ends belongs to the capsule.
    if (t >= 0 && s >= 0 && s <= length)
        keepNearest(nearest, ShapeHit{t, (m + ray.direction * t - u * s).normalized()});
    return nearest;
}

}  // namespace engine
