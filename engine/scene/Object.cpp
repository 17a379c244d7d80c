/*
 * Starts the removal of objects: one way marks and leaves the teardown to the main loop, the other
 * does both before returning.
 */
#include "engine/scene/Object.h"

#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"

namespace engine {

bool Object::refusedAlone(const Object* object) {
    if (!object->goesWithItsObject()) return false;
    Log::error("a transform cannot be destroyed on its own; destroy its game object");
    return true;
}

void Object::destroy(Object* object) {
    if (!object || object->destroying_ || object->destroyed_ || refusedAlone(object)) return;
    object->markDestroying();
    MainLoop::queueDestroy(object);
}

void Object::destroyImmediate(Object* object) {
    // An object already waiting in the queue is accepted here, unlike in destroy.
    if (!object || object->destroyed_ || refusedAlone(object)) return;
    object->markDestroying();
    object->teardown();
}

}  // namespace engine
