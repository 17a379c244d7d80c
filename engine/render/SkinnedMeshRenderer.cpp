/*
 * Registers the skinned renderer as a component and records its draw commands through the mesh
 * renderer's code, then applies its own material.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

const ComponentRegistration<SkinnedMeshRenderer> registrationSkinnedMeshRenderer(
    ComponentModule::EngineCore, "engine.SkinnedMeshRenderer");

BlendWeights SkinnedMeshRenderer::quality() const {
    // Resolved on each call, so an unset value follows later quality changes.
    return quality_.value_or(QualitySettings::blendWeights());
}

bool SkinnedMeshRenderer::record(std::size_t index, DrawCommand& out) const {
    if (!MeshRenderer::recordMesh(mesh_.get(), index, out)) return false;
    applyMaterial(index, out);
    return true;
}

}  // namespace engine
