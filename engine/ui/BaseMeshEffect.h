#pragma once

#include "engine/render/VertexHelper.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

class GameObject;
class Graphic;

// Changes the mesh of the graphic on its object each time that mesh is rebuilt (shadows,
// outlines). Switching an effect on or off rebuilds the mesh.
class BaseMeshEffect : public UIBehaviour {
  public:
    virtual void ModifyMesh(VertexHelper& mesh) = 0;
    // The graphic on the same object, or null.
    Graphic* graphic() const;

    // Runs the running effects of the object over a freshly built mesh, in component order.
    static void modify(const GameObject& object, VertexHelper& mesh);

  protected:
    void OnEnable() override { markDirty(); }
    void OnDisable() override { markDirty(); }
    // The graphic rebuilds its mesh before it is drawn next.
    void markDirty() const;
};

}  // namespace engine
