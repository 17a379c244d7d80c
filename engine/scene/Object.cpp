#include "engine/scene/Object.h"

#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

bool refusedTransform(Object* object) {
    if (!dynamic_cast<Transform*>(object)) return false;
    Log::error("a transform cannot be destroyed on its own; destroy its game object");
    return true;
}

}  // namespace

void Object::destroy(Object* object) {
    if (!object || object->destroying_ || object->destroyed_ || refusedTransform(object)) return;
    object->markDestroying();
    MainLoop::queueDestroy(object);
}

void Object::destroyImmediate(Object* object) {
    if (!object || object->destroyed_ || refusedTransform(object)) return;
    object->markDestroying();
    object->teardown();
}

}  // namespace engine
