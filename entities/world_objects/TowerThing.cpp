/*
 * Switches the name label on after the base naming has run.
 */
#include "entities/world_objects/TowerThing.h"

#include "engine/scene/GameObject.h"

void TowerThing::initName() {
    ThingPlayer::initName();
    if (engine::Text* label = titleText.get()) label->gameObject()->setActive(true);
}
