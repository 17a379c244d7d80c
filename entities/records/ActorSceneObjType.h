#pragma once

#include <cstdint>

// Sub-types of scene objects.
enum class ActorSceneObjType : std::int32_t {
    eGate = 0,
    eDrop = 1,
    eCollect = 2,
    eCityBox = 3,
    eBonfire = 4,
};
