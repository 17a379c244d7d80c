/*
 * Makes the material on demand and keeps it: a failed attempt is tried again on the next call,
 * while a shader assigned after a success does not replace the material.
 */
#include "ui/PostEffectBase.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

std::shared_ptr<engine::Material> PostEffectBase::_Material() {
    if (!_material) _material = GenerateMaterial(shader);
    return _material;
}

std::shared_ptr<engine::Material> PostEffectBase::GenerateMaterial(
    const std::shared_ptr<const engine::Shader>& shader) {
    if (!shader || !shader->isSupported()) return nullptr;
    return std::make_shared<engine::Material>(shader);
}
