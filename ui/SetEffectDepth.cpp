/*
 * Gathers the mesh renderers and renderers under the object once, in Awake, and gives them one
 * sorting order. An order read from the fields or set before Awake is only stored; Awake then
 * applies it, and later SetDepth calls reach the gathered renderers directly.
 */
#include "ui/SetEffectDepth.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "ui/EffectDepthUtil.h"

namespace {

const engine::ComponentRegistration<SetEffectDepth> registration(engine::ComponentModule::MainGame,
                                                                 "SetEffectDepth");

}  // namespace

void SetEffectDepth::readFields(const engine::ComponentFields& fields) {
    fields.read("order", order);
}

void SetEffectDepth::Awake() {
    Meshs = componentsUnder<engine::MeshRenderer>(*gameObject());
    Renders = componentsUnder<engine::Renderer>(*gameObject());
    collected_ = true;
    SetDepth(order);
}

void SetEffectDepth::SetDepth(int value) {
    order = value;
    if (!collected_) return;
    for (auto& mesh : Meshs)
        if (mesh) mesh->setSortingOrder(order);
    for (auto& renderer : Renders)
        if (renderer) renderer->setSortingOrder(order);
}
