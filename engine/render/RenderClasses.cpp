/*
 * Binds the rendering component types to the names that scene and template data use for them.
 */
#include "engine/render/RenderClasses.h"

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// The strings are part of the data format: a C++ class can be renamed freely, but changing its
// string breaks data that names it. A new rendering component needs its own line here to be found
// by name.
void RenderClasses::registerAll() {
    constexpr auto core = ComponentModule::EngineCore;
    ComponentRegistry::add<Camera>(core, "engine.Camera");
    ComponentRegistry::add<MeshRenderer>(core, "engine.MeshRenderer");
    ComponentRegistry::add<SpriteRenderer>(core, "engine.SpriteRenderer");
    ComponentRegistry::add<LineRenderer>(core, "engine.LineRenderer");
    ComponentRegistry::add<ParticleSystem>(core, "engine.ParticleSystem");
    ComponentRegistry::add<ParticleSystemRenderer>(core, "engine.ParticleSystemRenderer");
    ComponentRegistry::add<TextMesh>(core, "engine.TextMesh");
}

}  // namespace engine
