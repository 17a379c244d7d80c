#pragma once

#include "entities/records/ThingData.h"

// The record of a placed scene effect or exit: a point with an end point and a radius.
class ScData : public ThingData {
  public:
    float endX = 0;
    float endY = 0;
    float radius = 0;
};
