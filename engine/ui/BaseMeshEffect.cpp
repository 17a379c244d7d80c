/*
 * Links mesh effects to the graphic beside them: markDirty has it rebuild its vertices, and modify
 * passes one mesh through the effects in turn, each working on the output of the one before.
 */
#include "engine/ui/BaseMeshEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

Graphic* BaseMeshEffect::graphic() const {
    return getComponent<Graphic>();
}

void BaseMeshEffect::markDirty() const {
    if (Graphic* target = graphic()) target->setVerticesDirty();
}

void BaseMeshEffect::modify(const GameObject& object, VertexHelper& mesh) {
    for (const auto& component : object.components()) {
        auto* effect = dynamic_cast<BaseMeshEffect*>(component.get());
        if (effect && effect->isActiveAndEnabled()) effect->ModifyMesh(mesh);
    }
}

}  // namespace engine
