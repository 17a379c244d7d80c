#pragma once

#include <cstdint>

#include "entities/core/Thing.h"

// The displayed entity: what the registry, the selection and the records ask of an entity on
// screen. For now it keeps the states it was given; its head container, ring and bars build on
// them.
class ThingPlayer : public Thing {
  public:
    // RideState values.
    static constexpr std::int32_t kRideNone = 0;
    static constexpr std::int32_t kRideMount = 1;
    static constexpr std::int32_t kRideSword = 2;
    static constexpr std::int32_t kRideSwim = 3;
    static constexpr std::int32_t kRideSit = 4;

    // The selection ring.
    virtual void selected(bool isSelected) { ringShown = isSelected; }
    virtual void refreshName() {}
    virtual void SetBossHateImg(bool show) { bossHateShown = show; }
    virtual void settitletext(bool show) { titleShown = show; }
    virtual void setHpBarState(bool show) { hpBarShown = show; }
    virtual void sethp(std::int32_t hp, std::int32_t maxHp) {
        barHp = hp;
        barMaxHp = maxHp;
    }
    virtual void setRideState(std::int32_t state) { rideState = state; }
    // The server destroyed the entity: it leaves through the registry's removal queue.
    virtual void disappear();

    bool ringShown = false;
    bool bossHateShown = false;
    bool titleShown = false;
    bool hpBarShown = false;
    std::int32_t barHp = 0;
    std::int32_t barMaxHp = 0;
    std::int32_t rideState = kRideNone;
};
