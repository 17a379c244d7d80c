#pragma once

#include <cstdint>

#include "core/QOR_FrameTimeItem.h"

// One entry of a one-second timer group.
class QOR_TimeFrameItem {
  public:
    using OnTick0 = QOR_FrameTimeItem::OnTick0;

    QOR_TimeFrameItem(float delay, std::int32_t repeat, OnTick0 callback, OnTick0 onOver);

    // Runs the callback when `delay` second-ticks have passed since the last run; true when it
    // ran. A new entry counts its first visit as one second-tick already passed.
    bool exec(std::int32_t nowTime);

    OnTick0 callback;
    float delay = 0;
    std::int32_t lastTime = 0;
    OnTick0 onOver;
    std::int32_t repeat = 0;
};
