#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawCommand.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

// Something drawn in the world: materials by index, a sorting order and the object's layer.
// Shared materials may serve many renderers; material() gives this renderer its own copy.
class Renderer : public Component {
  public:
    Renderer() = default;
    Renderer(const Renderer& other);
    void readFields(const ComponentFields& fields) override;

    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of material `index`, made from the shared one on first use; null
    // when there is no such material.
    Material* material(std::size_t index = 0);

    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool cast) { castShadows_ = cast; }
    bool receiveShadows() const { return receiveShadows_; }
    void setReceiveShadows(bool receive) { receiveShadows_ = receive; }

    // Draw commands this renderer makes (one per sub-mesh for meshes).
    virtual std::size_t commandCount() const { return 1; }
    // Fills command `index` in the object's local space; false when there is nothing to draw.
    virtual bool record(std::size_t index, DrawCommand& out) const = 0;

    // Renderers that are enabled on active objects, in the order they became so.
    static const std::vector<Renderer*>& active();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // Material, shader, texture and tint of material `index` (the last one when past the end).
    void applyMaterial(std::size_t index, DrawCommand& out) const;

  private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> ownCopy_;
    int sortingOrder_ = 0;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
};

}  // namespace engine
