/*
 * Builds one rotated quad per living particle into a single draw command, and records nothing when
 * the system is missing or empty.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include <cmath>
#include <numbers>

#include "engine/render/ParticleSystem.h"

namespace engine {

bool ParticleSystemRenderer::record(std::size_t index, DrawCommand& out) const {
    auto* system = getComponent<ParticleSystem>();
    if (!system || system->particleCount() == 0) return false;
    applyMaterial(index, out);
    out.kind = DrawKind::Particles;
    for (const auto& p : system->particles()) {
        float half = p.size / 2;
        float radians = p.rotation * std::numbers::pi_v<float> / 180;
        // Both values already include the half size. For size 2 at 90 degrees c is about 0 and s
        // is 1, so the top left corner (-1, 1) lands on (-1, -1), a counter-clockwise turn.
        float c = std::cos(radians) * half, s = std::sin(radians) * half;
        // Corners (-1, 1), (1, 1), (1, -1), (-1, -1) turned by the rotation.
        Vector3 corners[4] = {
            p.position + Vector3{-c - s, -s + c, 0}, p.position + Vector3{c - s, s + c, 0},
            p.position + Vector3{c + s, s - c, 0}, p.position + Vector3{-c + s, -s - c, 0}};
        out.addQuad(corners, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, p.color);
    }
    return true;
}

}  // namespace engine
