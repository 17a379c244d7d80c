#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Collects the visual effects asked for during a fixed step and plays them at its end, within a
// time budget counted from the step's start, so that a burst of effects cannot stall the frame.
// Main thread only.
class QOR_EffectManager {
  public:
    // Seconds from GlobalVar::frameStartTime after which the rest of the queue is dropped.
    static constexpr double kFrameBudget = 0.025;

    struct CollectedEffect {
        // Lower plays first.
        std::int32_t order = 0;
        std::function<void()> play;
    };

    static QOR_EffectManager& Instance();
    // A fresh manager (tests).
    static void reset();

    void collect(CollectedEffect effect);
    void playCollectedEffect();
    std::size_t queued() const { return queue_.size(); }

    // The player's setting that hides effects: queued ones are dropped unplayed.
    bool hideEffects = false;

  private:
    std::vector<CollectedEffect> queue_;
};
