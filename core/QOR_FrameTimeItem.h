#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Delegate.h"

// One entry of a frame-timer group.
class QOR_FrameTimeItem {
  public:
    using OnTick0 = engine::Delegate<void()>;
    // Arguments: the group's current tick, then the ticks since the entry last ran.
    using OnTick2 = engine::Delegate<void(std::int32_t, std::int32_t)>;
    using OnTickEnd = engine::Delegate<void()>;

    QOR_FrameTimeItem(std::string name, std::int32_t delay, std::int32_t repeat, OnTick0 callback,
                      OnTickEnd onOver, std::int32_t frameRate);
    // The second form starts from the millisecond part of the local wall clock.
    QOR_FrameTimeItem(std::int32_t delay, std::int32_t repeat, OnTick2 callback2, OnTickEnd onOver,
                      std::int32_t frameRate);

    // Runs the callback when `delay` ticks have passed since the last run; true when it ran.
    bool exec(std::int32_t nowTime);

    // The registration the entry belongs to.
    const engine::DelegateKey& callbackKey() const;

    OnTick0 callback;
    OnTick2 callback2;
    // Delay in ticks of the stage frame rate; kept with the entry, never used for firing.
    std::int32_t counter = 0;
    std::int32_t delay = 0;
    std::int32_t frameRate = -1;
    std::int32_t key = 0;
    std::int32_t lastTime = 0;
    std::string name;
    OnTickEnd onOver;
    std::int32_t repeat = 0;
};
