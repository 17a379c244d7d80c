/*
 * Holds a renderer's material slots and copies their look into draw commands. materials_ and
 * ownCopy_ run in parallel, each flag saying whether its slot holds this renderer's private copy,
 * so code that resizes or replaces one must update the other. Enabling and disabling add and
 * remove the renderer in the shared list that active() returns.
 */
#include "engine/render/Renderer.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>

#include "engine/render/ActiveList.h"
#include "engine/scene/GameObject.h"

namespace engine {

// The flags start false, so the new renderer shares the materials, even the other's private
// copies, until material() clones them.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      ownCopy_(other.materials_.size(), false),
      sortingOrder_(other.sortingOrder_),
      castShadows_(other.castShadows_),
      receiveShadows_(other.receiveShadows_) {}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        ownCopy_.push_back(false);
        return;
    }
    materials_.front() = std::move(material);
    // The new material is shared, so the next material() call must clone it again.
    ownCopy_.front() = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownCopy_.assign(materials_.size(), false);
}

Material* Renderer::material(std::size_t index) {
    if (index >= materials_.size() || !materials_[index]) return nullptr;
    // Cloned once: "Stone" becomes "Stone (Instance)", and later calls return that same copy.
    if (!ownCopy_[index]) {
        materials_[index] = std::make_shared<Material>(*materials_[index]);
        materials_[index]->setName(materials_[index]->name() + " (Instance)");
        ownCopy_[index] = true;
    }
    return materials_[index].get();
}

const std::vector<Renderer*>& Renderer::active() {
    return ActiveList<Renderer>::items();
}

void Renderer::OnEnable() {
    ActiveList<Renderer>::add(this);
}

void Renderer::OnDisable() {
    ActiveList<Renderer>::remove(this);
}

void Renderer::applyMaterial(std::size_t index, DrawCommand& out) const {
    out.object = gameObject()->name();
    out.sortingOrder = sortingOrder_;
    if (materials_.empty()) return;
    // The empty check above matters, as size() - 1 would wrap; with two materials, index 5 uses
    // slot 1.
    const auto& material = materials_[std::min(index, materials_.size() - 1)];
    if (!material) return;
    out.material = material->name();
    out.shader = material->shaderName();
    out.texture = material->mainTexture();
    out.textureOffset = material->mainTextureOffset();
    out.textureScale = material->mainTextureScale();
    out.color = material->tint();
}

void Renderer::readFields(const ComponentFields& fields) {
    fields.read("sortingOrder", sortingOrder_);
    fields.read("castShadows", castShadows_);
    fields.read("receiveShadows", receiveShadows_);
}

}  // namespace engine
