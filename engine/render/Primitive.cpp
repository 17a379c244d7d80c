/*
 * Assembles a named object with a mesh, an unlit textured material of its own and a collider.
 */
#include "engine/render/Primitive.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

GameObject* Primitive::create(PrimitiveType type, std::string name) {
    // Every type other than Quad gets the sphere mesh and default name, while the collider hook
    // still receives the real type.
    bool quad = type == PrimitiveType::Quad;
    GameObject* object = GameObject::create(name.empty() ? (quad ? "Quad" : "Sphere") : name);
    auto* renderer = object->addComponent<MeshRenderer>();
    renderer->setMesh(quad ? Mesh::quad() : Mesh::sphere());
    renderer->setSharedMaterial(std::make_shared<Material>(Shader::find("Unlit/Texture")));
    ColliderHooks::addCollider(*object, type);
    return object;
}

}  // namespace engine
