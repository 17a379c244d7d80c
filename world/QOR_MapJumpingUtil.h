#pragma once

#include <cstdint>
#include <functional>

#include "core/QOR_FrameTimeItem.h"
#include "core/VoidCallback.h"

// The landing descent: lowers the hero from the sky onto its landing point over JUMP_TIME
// seconds of game time, with wing and effects hidden and movement blocked, then calls the
// completion. Driven by the "default" frame timer. Main thread only.
class QOR_MapJumpingUtil {
  public:
    static constexpr float JUMP_HEIGHT = 5.0f;
    static constexpr float JUMP_TIME = 0.75f;
    static constexpr const char* kTimerName = "MapJumpingUtil";
    static constexpr std::int32_t kChangeActionState = 5;
    static constexpr float kBlockedTime = 1.25f;
    static constexpr std::int32_t kFallAction = 1001;
    static constexpr std::int32_t kWingEffect = 5;

    // After-images of an entity at an interval in seconds, and their end; set by the combat
    // effects until their manager exists.
    static inline std::function<void(std::int64_t id, float interval)> addResidueShadow;
    static inline std::function<void(std::int64_t id)> removeResidueShadow;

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
    QOR_FrameTimeItem::OnTick0 tick() {
        return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_MapJumpingUtil::onEnterFrame);
    }
};
