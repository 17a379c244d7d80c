#include "ui/UIEffectDepth.h"

#include "engine/render/Renderer.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "ui/EffectDepthUtil.h"

namespace {

const engine::ComponentRegistration<UIEffectDepth> registration(engine::ComponentModule::MainGame,
                                                                "UIEffectDepth");

}  // namespace

void UIEffectDepth::readFields(const engine::ComponentFields& fields) {
    fields.read("order", order);
}

void UIEffectDepth::Awake() {
    renders = componentsUnder<engine::Renderer>(*gameObject());
    collected_ = true;
    SetDepth(order);
}

void UIEffectDepth::SetDepth(int value) {
    order = value;
    if (!collected_) return;
    for (auto& renderer : renders)
        if (renderer) renderer->setSortingOrder(order);
}
