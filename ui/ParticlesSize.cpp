/*
 * Awake gathers the renderers and particle systems below the object, gives the renderers one
 * sorting order and records the systems' start values. Update then compares the world scale with
 * the last one seen and rewrites the systems only when it changed. The recorded lists run parallel
 * to particles, so index i must mean the same system in all of them.
 */
#include "ui/ParticlesSize.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "ui/EffectDepthUtil.h"

namespace {

const engine::ComponentRegistration<ParticlesSize> registration(engine::ComponentModule::MainGame,
                                                                "ParticlesSize");

}  // namespace

void ParticlesSize::readFields(const engine::ComponentFields& fields) {
    fields.read("order", order);
}

void ParticlesSize::Awake() {
    renders = componentsUnder<engine::Renderer>(*gameObject());
    // Applied once, so a later change of order has no effect on the renderers.
    for (auto& renderer : renders) renderer->setSortingOrder(order);
    particles = componentsUnder<engine::ParticleSystem>(*gameObject());
    particlesLength = static_cast<int>(particles.size());
    if (particlesLength > 0) InitParticlySystem();
}

void ParticlesSize::InitParticlySystem() {
    for (auto& system : particles) {
        OldStartSize.push_back(system->main.startSize);
        OldStartSpeed.push_back(system->main.startSpeed);
        OldStartRotation.push_back(system->main.startRotation);
        OldgravityModifier.push_back(system->main.gravityModifier);
    }
    isInit = true;
}

void ParticlesSize::ScaleParticleSystem(float scale) {
    if (!isInit) return;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        engine::ParticleSystem* system = particles[i].get();
        // A system destroyed since Awake is skipped but keeps its slot, which leaves the indexes
        // aligned.
        if (!system) continue;
        engine::ParticleMainModule& main = system->main;
        // Scaling starts from the recorded value, so changes do not pile up: size 2 becomes 1 at
        // scale 0.5 and 2 again at scale 1.
        main.startSize = OldStartSize[i] * scale;
        main.startSpeed = OldStartSpeed[i] * scale;
        main.startRotation = OldStartRotation[i] * scale;
        main.gravityModifier = OldgravityModifier[i] * scale;
    }
}

void ParticlesSize::Update() {
    if (!isInit) return;
    const float scale = transform()->lossyScale().x;
    // lastLossyScale starts at -1, so the first frame with a positive scale applies it.
    if (scale == lastLossyScale) return;
    lastLossyScale = scale;
    ScaleParticleSystem(scale);
}
