#pragma once

#include <cstdint>

#include "core/QOR_FrameTimeItem.h"
#include "core/VoidCallback.h"
#include "entities/core/QOR_ActionControl.h"

// The landing descent: lowers the hero from the sky onto its landing point over JUMP_TIME
// seconds of game time, with wing and effects hidden and movement blocked, then calls the
// completion. Driven by the "default" frame timer. Main thread only.
class QOR_MapJumpingUtil {
  public:
    static constexpr float JUMP_HEIGHT = 5.0f;
    static constexpr float JUMP_TIME = 0.75f;
    static constexpr const char* kTimerName = "MapJumpingUtil";
    // The slot that blocks the hero through the fall, and for how long at most.
    static constexpr ActionSlot kBlockedSlot = ActionSlot::STATE_COLLECT;
    static constexpr float kBlockedTime = 1.25f;
    static constexpr std::int32_t kFallAction = 1001;
    static constexpr std::int32_t kWingEffect = 5;

    static QOR_MapJumpingUtil& getInstance();
    // A fresh instance (tests).
    static void reset();

    void landToMap(VoidCallback cb);
    void onEnterFrame();
    // Stops where it is; the completion is not called.
    void dispose();
    bool descending();

    VoidCallback landCallback;
    std::int32_t lastState = 0;
    float startTime = 0;
    std::int32_t type = 0;

  private:
    // Calls the completion once and clears it.
    void complete();
    QOR_FrameTimeItem::OnTick0 tick() {
        return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_MapJumpingUtil::onEnterFrame);
    }
};
