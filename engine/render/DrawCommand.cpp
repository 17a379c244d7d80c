/*
 * Builds and recycles the vertex and index lists of a draw command, so one command object can
 * serve many draws.
 */
#include "engine/render/DrawCommand.h"

namespace engine {

void DrawCommand::addQuad(const Vector3 (&corners)[4], const Vector2 (&uv)[4], Color tint) {
    // Taken before the corners are added, so a second quad gets indices 4, 5, 6, 6, 7, 4.
    auto base = static_cast<std::uint32_t>(positions.size());
    for (int i = 0; i < 4; ++i) {
        positions.push_back(corners[i]);
        uvs.push_back(uv[i]);
        colors.push_back(tint);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
}

void DrawCommand::clearGeometry() {
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    glyphs.clear();
}

// A field added to the struct must be reset here too, or its value leaks into the next use.
void DrawCommand::reset() {
    clearGeometry();
    kind = DrawKind::Mesh;
    object.clear();
    material.clear();
    shader.clear();
    texture.reset();
    textureOffset = Vector2::zero();
    textureScale = Vector2::one();
    color = Color::white();
    sortingOrder = 0;
    fontSize = 0;
    font.reset();
    clip.reset();
}

}  // namespace engine
