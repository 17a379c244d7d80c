/*
 * Walks model node trees recursively to switch variants, swap and restore shaders, tint, or hand
 * materials to a callback. The shader swap keeps its memory in a map owned by the caller, keyed by
 * a number built from each material's position in the tree. Swapping and restoring therefore
 * belong together: both need the same map, the same start code and an unchanged child order.
 */
#include "combat/effects/QOR_EffectUitl.h"

#include <cctype>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

// A text shorter than the prefix compares unequal, since substr stops at its end.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Deep trees overflow the codes; they wrap as 32-bit integers do, and keys may then repeat.
std::int32_t childCode(std::int32_t code, std::size_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(code) * 10u +
                                     static_cast<std::uint32_t>(index));
}

// The renderer whose materials a walk may touch: none on particle nodes.
engine::Renderer* materialRenderer(engine::Transform* t) {
    auto* go = t->gameObject();
    if (go->getComponent<engine::ParticleSystem>()) return nullptr;
    auto* renderer = go->getComponent<engine::Renderer>();
    if (!renderer || renderer->sharedMaterials().empty()) return nullptr;
    return renderer;
}

// The shader name is matched in any letter case, the material name exactly: "Particles/Add" is
// excluded, but a material named "font" is not.
bool takesSwap(const engine::Material& material) {
    std::string shaderName = material.shaderName();
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : shaderName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return shaderName.find("particle") == std::string::npos &&
           material.name().find("Font") == std::string::npos;
}

void swapShaders(engine::Renderer& renderer, QOR_EffectUitl::ShaderDic& shaderDic,
                 const std::shared_ptr<const engine::Shader>& shader, std::int32_t code,
                 const QOR_EffectUitl::ShaderCallback& callBack) {
    for (std::size_t i = 0; i < renderer.sharedMaterials().size(); ++i) {
        engine::Material* material = renderer.material(i);
        if (!material) continue;
        // With a start of 1, the child at index 2 has code 12 and its first material key 120.
        const std::int32_t key = childCode(code, i);
        auto remembered = shaderDic.find(key);
        // Restoring leaves the entries in the map, so it can be repeated; materials without an
        // entry are untouched.
        if (!shader) {
            if (remembered == shaderDic.end()) continue;
            material->setShader(remembered->second);
            if (callBack) callBack(*material);
            continue;
        }
        if (!takesSwap(*material)) continue;
        const auto& current = material->shader();
        // Has to run before setShader, while the material still has its old shader. The entry is
        // renewed if another shader was set since, but not if the material already has the new
        // one: swapping to S twice over A still remembers A.
        if (remembered == shaderDic.end())
            shaderDic.emplace(key, current);
        else if (remembered->second != current && current != shader)
            remembered->second = current;
        material->setShader(shader);
        if (callBack) callBack(*material);
    }
}

}  // namespace

void QOR_EffectUitl::resetShader(engine::Transform* t, std::int32_t uitype) {
    if (!t) return;
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        engine::Transform* child = t->child(i);
        const std::string& name = child->gameObject()->name();
        // Nodes with neither prefix keep their state, and a uitype other than 1 or 2 hides both
        // variants.
        if (startsWith(name, GUI_TICK))
            child->gameObject()->setActive(uitype == 2);
        else if (startsWith(name, FIGHT_TICK))
            child->gameObject()->setActive(uitype == 1);
        // Descends into hidden children too, so nested variants are right when their parent is
        // shown again.
        resetShader(child, uitype);
    }
}

void QOR_EffectUitl::setShader(engine::Transform* t, ShaderDic& shaderDic,
                               const std::shared_ptr<const engine::Shader>& shader,
                               std::int32_t start, const ShaderCallback& callBack) {
    if (!t) return;
    if (auto* renderer = materialRenderer(t))
        swapShaders(*renderer, shaderDic, shader, start, callBack);
    // Runs even when this node's own materials were skipped, so meshes below a particle node are
    // still swapped.
    for (std::size_t i = 0; i < t->childCount(); ++i)
        setShader(t->child(i), shaderDic, shader, childCode(start, i), callBack);
}

void QOR_EffectUitl::setColor(engine::Transform* t, engine::Color color, bool isAlpha) {
    if (!t) return;
    auto* go = t->gameObject();
    if (go->getComponent<engine::ParticleSystem>()) go->setActive(!isAlpha);
    // Unlike the shader walks, this tints particle nodes as well, and through the renderer's
    // single material rather than its whole list.
    if (auto* renderer = go->getComponent<engine::Renderer>()) {
        if (engine::Material* material = renderer->material()) material->setColor(color);
    }
    for (std::size_t i = 0; i < t->childCount(); ++i) setColor(t->child(i), color, isAlpha);
}

// Passes over the same renderers as setShader, but without the shader and name test, so "Font"
// materials reach the callback too.
void QOR_EffectUitl::setShaderParam(engine::Transform* t, const ShaderCallback& callBack) {
    if (!t) return;
    if (auto* renderer = materialRenderer(t)) {
        for (std::size_t i = 0; i < renderer->sharedMaterials().size(); ++i) {
            engine::Material* material = renderer->material(i);
            if (material && callBack) callBack(*material);
        }
    }
    for (std::size_t i = 0; i < t->childCount(); ++i) setShaderParam(t->child(i), callBack);
}
