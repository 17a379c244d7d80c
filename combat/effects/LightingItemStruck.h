#pragma once

#include "combat/effects/LinerController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

// One hop of a chain lightning as it is shown: the bolt, the effects on the caster and the
// target, and the real time the bolt was placed.
struct LightingItemStruck {
    engine::Ref<LinerController> linerController;
    engine::Ref<engine::GameObject> attackGo;
    engine::Ref<engine::GameObject> hurtGo;
    float startTime = 0;
};
