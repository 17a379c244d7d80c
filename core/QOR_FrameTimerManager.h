#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "core/QOR_FrameTimer.h"
#include "core/QOR_TimerFrame.h"

// The registry of named timer groups, frame-counted and one-second ones, pumped in creation
// order. Any thread may use it: one re-entrant lock guards the registry and every group, and
// the pump holds it throughout, so callbacks run on the pumping thread.
class QOR_FrameTimerManager {
  public:
    // The group of that name, created and appended to the pump order on first use.
    static std::shared_ptr<QOR_FrameTimer> getInstance(std::string_view name);
    static std::shared_ptr<QOR_TimerFrame> getTimer(std::string_view name);

    // Pumps every group once; groups created meanwhile are pumped too, a clear ends the pump.
    // A callback's exception ends the pump and reaches the caller.
    static void frameHandle();
    // The login scene's pump: several components call it per frame, and the timers advance
    // once per rendered frame however many of them are active.
    static void frameHandleOncePerFrame();

    // Forgets every group without disposing it: callers dispose the groups they know first.
    static void clear();

    static std::recursive_mutex& registryLock();
};
