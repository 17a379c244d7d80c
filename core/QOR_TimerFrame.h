#pragma once

#include <cstddef>
#include <cstdint>

#include "core/QOR_TimeFrameItem.h"
#include "core/TimerEntryList.h"

// A named group of timer entries counted in seconds of real time: it advances one second-tick
// at a pump when more than one second has passed since its previous one. A callback occurs at
// most once; removal takes effect at once. Every operation holds the timer registry's lock.
class QOR_TimerFrame {
  public:
    using OnTick0 = QOR_TimeFrameItem::OnTick0;

    // Ignored when the callback is already present, whatever the new delay.
    void add(float delay, std::int32_t repeat, const OnTick0& callback, const OnTick0& onOver = {});
    // Position of the entry with that callback, -1 when none.
    int getIndex(const OnTick0& callback) const;
    void remove(const OnTick0& callback);
    // Drops every entry; the second-tick counter and the real-time mark go on.
    void dispose();

    std::int32_t itemNum() const;
    std::int32_t elapsedTime() const;
    float lastTime() const;
    std::size_t size() const;
    const QOR_TimeFrameItem& itemAt(std::size_t pos) const;

  private:
    friend class QOR_FrameTimerManager;

    // The pump's check; the manager's pump is the only caller.
    void onTimer();
    void timerHandler();
    std::ptrdiff_t slotOf(const OnTick0& callback) const;

    std::int32_t _itemNum = 0;
    TimerEntryList<QOR_TimeFrameItem> callList;
    std::int32_t elapsedTime_ = 0;
    float lastTime_ = 0;
};
