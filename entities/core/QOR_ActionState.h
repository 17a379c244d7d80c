#pragma once

#include <cstdint>

// One action slot, also used as a plain bit set (the player's display settings are one).
class QOR_ActionState {
  public:
    // Bits 0 to 30; bit 31 always reads as clear.
    bool getState(std::int32_t bit) const {
        if (bit < 0 || bit > 30) return false;
        return (value & (1 << bit)) > 0;
    }
    void setState(std::int32_t bit, bool on) {
        if (bit < 0 || bit > 30 || getState(bit) == on) return;
        value += on ? (1 << bit) : -(1 << bit);
    }
    void reset() { value = 0; }

    // Game time after which the slot stops counting; -1 for never.
    float endTime = -1;
    std::int32_t value = 0;
};
