/*
 * Walks a model's nodes depth first to swap and restore shaders, to tint, or to show one of two
 * display variants. A swap stores the replaced shaders in the caller's map under keys built from
 * each node's path. Restoring computes the keys afresh, so it needs the same map, the same start
 * and an unchanged order of children and materials.
 */
#include "entities/core/BodyShading.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

bool hasParticles(const engine::GameObject& go) {
    return go.getComponent<engine::ParticleSystem>() != nullptr;
}

bool isParticleShader(const engine::Material& material) {
    std::string name = material.shaderName();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("particle") != std::string::npos;
}

void swapMaterial(engine::Material& material, std::int64_t key, BodyShading::ShaderDic& dic,
                  const std::shared_ptr<const engine::Shader>& shader,
                  const BodyShading::ShaderCallback& callBack) {
    // No shader means restore: a material without an entry is left alone. The entry stays in the
    // map, so a repeated restore sets the same shader again.
    if (!shader) {
        const auto kept = dic.find(key);
        if (kept == dic.end()) return;
        material.setShader(kept->second);
        if (callBack) callBack(material);
        return;
    }
    if (isParticleShader(material) || material.name().find("Font") != std::string::npos) return;
    const auto kept = dic.find(key);
    const auto& current = material.shader();
    // Recorded before the new shader goes in. If the same swap runs twice, current already equals
    // shader and the entry keeps the earlier one, so a restore still finds it.
    if (kept == dic.end() || (kept->second != current && current != shader)) dic[key] = current;
    material.setShader(shader);
    if (callBack) callBack(material);
}

}  // namespace

void BodyShading::setShader(engine::Transform* t, ShaderDic& dic,
                            const std::shared_ptr<const engine::Shader>& shader, std::int64_t start,
                            const ShaderCallback& callBack) {
    if (!t) return;
    engine::GameObject& go = *t->gameObject();
    auto* renderer = go.getComponent<engine::Renderer>();
    if (renderer && !hasParticles(go)) {
        const std::size_t count = renderer->sharedMaterials().size();
        for (std::size_t i = 0; i < count; ++i) {
            engine::Material* material = renderer->material(i);
            if (!material) continue;
            // With start 1, material 0 of the root has key 10; child 2 is walked with start 12, so
            // its material 1 has key 121.
            swapMaterial(*material, start * 10 + static_cast<std::int64_t>(i), dic, shader,
                         callBack);
        }
    }
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        setShader(t->child(i), dic, shader, start * 10 + static_cast<std::int64_t>(i), callBack);
    }
}

void BodyShading::setColor(engine::Transform* t, engine::Color color, bool hideParticles) {
    if (!t) return;
    engine::GameObject& go = *t->gameObject();
    if (hasParticles(go)) go.setActive(!hideParticles);
    if (auto* renderer = go.getComponent<engine::Renderer>()) {
        // Only the first material is tinted.
        if (engine::Material* material = renderer->material(0)) material->setColor(color);
    }
    for (std::size_t i = 0; i < t->childCount(); ++i) setColor(t->child(i), color, hideParticles);
}

// The node passed in is not tested itself, only its descendants. Any uitype other than 1 or 2
// hides both variants.
void BodyShading::resetShader(engine::Transform* t, std::int32_t uitype) {
    if (!t) return;
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->child(i);
        engine::GameObject& go = *child->gameObject();
        if (go.name().starts_with("GUI")) {
            go.setActive(uitype == 2);
        } else if (go.name().starts_with("FIGHT")) {
            go.setActive(uitype == 1);
        }
        resetShader(child, uitype);
    }
}
