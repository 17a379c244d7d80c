/*
 * Rebuilds a mesh as offset, tinted copies followed by the original. The effect's settings are
 * baked into the vertices, so each setter calls markDirty(). ModifyMesh() supplies a single
 * offset, while addCopies() takes any number of them.
 */
#include "engine/ui/Shadow.h"

#include <array>

#include "engine/scene/ComponentFields.h"

namespace engine {

namespace {

// The mesh's vertices and triangles appended to `out`, moved and optionally tinted.
void append(const VertexHelper& mesh, VertexHelper& out, Vector2 offset, const Color* tint,
            bool useGraphicAlpha) {
    // Taken before any vertex is added, since the mesh's indices count from its own start: with 4
    // vertices already in `out`, triangle 0, 1, 2 becomes 4, 5, 6.
    auto first = static_cast<std::uint32_t>(out.currentVertCount());
    for (UIVertex vertex : mesh.vertices()) {
        vertex.position.x += offset.x;
        vertex.position.y += offset.y;
        if (tint) {
            // A tint alpha of 0.5 on a vertex alpha of 0.8 gives 0.4, so the copy fades along with
            // the graphic.
            float alpha = useGraphicAlpha ? tint->a * vertex.color.a : tint->a;
            vertex.color = {tint->r, tint->g, tint->b, alpha};
        }
        out.addVert(vertex);
    }
    const auto& indices = mesh.indices();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        out.addTriangle(first + indices[i], first + indices[i + 1], first + indices[i + 2]);
    }
}

}  // namespace

void Shadow::setEffectColor(Color color) {
    effectColor_ = color;
    markDirty();
}

void Shadow::setEffectDistance(Vector2 distance) {
    effectDistance_ = distance;
    markDirty();
}

void Shadow::setUseGraphicAlpha(bool use) {
    useGraphicAlpha_ = use;
    markDirty();
}

void Shadow::ModifyMesh(VertexHelper& mesh) {
    std::array offsets{effectDistance_};
    addCopies(mesh, offsets);
}

void Shadow::addCopies(VertexHelper& mesh, std::span<const Vector2> offsets) const {
    if (mesh.currentVertCount() == 0) return;
    // The mesh is both source and destination, so it must be copied before it is cleared.
    // Triangles appended later draw over earlier ones, which is why the original goes last.
    VertexHelper original = mesh;
    mesh.clear();
    for (Vector2 offset : offsets) append(original, mesh, offset, &effectColor_, useGraphicAlpha_);
    append(original, mesh, {0, 0}, nullptr, false);
}

void Shadow::readFields(const ComponentFields& fields) {
    fields.read("effectColor", effectColor_);
    fields.read("effectDistance", effectDistance_);
    fields.read("useGraphicAlpha", useGraphicAlpha_);
}

}  // namespace engine
