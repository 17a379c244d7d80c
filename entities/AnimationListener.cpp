#include "entities/AnimationListener.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

// Model templates name it by class.
const engine::ComponentRegistration<AnimationListener> registration(
    engine::ComponentModule::MainGame, "AnimationListener");

}  // namespace

AnimationListener::~AnimationListener() = default;
