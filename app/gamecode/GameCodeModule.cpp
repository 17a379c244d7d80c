// The entry of the main game module: component classes of the game by name.
#include "engine/reflect/ComponentClass.h"
#include "engine/scene/ComponentRegistry.h"

extern "C" __attribute__((visibility("default"))) const engine::ComponentClass* gamecode_findClass(
    const char* name) {
    return engine::ComponentRegistry::find(engine::ComponentModule::MainGame, name);
}
