#pragma once

#include <cstdint>

#include "entities/records/ThingData.h"

// The record of a scene-bound thing: an ambient scene effect or an exit.
class ScData : public ThingData {
  public:
    std::int32_t endX = 0;
    std::int32_t endY = 0;
    std::int32_t radius = 0;
};
