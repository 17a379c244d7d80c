/*
 * Holds one timer entry's callback and timing, and decides at each exec call whether it is due. A
 * run moves lastTime forward, so the next delay is counted from the tick that ran.
 */
#include "core/QOR_FrameTimeItem.h"

#include <chrono>
#include <utility>

#include "core/QOR_FrameTimer.h"

namespace {

// Converts a delay to stage frames, with -1 meaning the stage rate itself: 10 at rate 15 gives 10
// * 30 / 15 = 20. The division truncates, and a zero rate gives 0 instead of dividing.
std::int32_t stageCounter(std::int32_t delay, std::int32_t frameRate) {
    const std::int32_t rate = frameRate == -1 ? QOR_FrameTimer::STAGE_FRAME_RATE : frameRate;
    if (rate == 0) return 0;
    return delay * QOR_FrameTimer::STAGE_FRAME_RATE / rate;
}

std::int32_t wallClockMilliseconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

}  // namespace

QOR_FrameTimeItem::QOR_FrameTimeItem(std::string name, std::int32_t delay, std::int32_t repeat,
                                     OnTick0 callback, OnTickEnd onOver, std::int32_t frameRate)
    : callback(std::move(callback)),
      counter(stageCounter(delay, frameRate)),
      delay(delay),
      frameRate(frameRate),
      name(std::move(name)),
      onOver(std::move(onOver)),
      repeat(repeat) {}

QOR_FrameTimeItem::QOR_FrameTimeItem(std::int32_t delay, std::int32_t repeat, OnTick2 callback2,
                                     OnTickEnd onOver, std::int32_t frameRate)
    : callback2(std::move(callback2)),
      counter(stageCounter(delay, frameRate)),
      delay(delay),
      frameRate(frameRate),
      lastTime(wallClockMilliseconds()),
      onOver(std::move(onOver)),
      repeat(repeat) {}

bool QOR_FrameTimeItem::exec(std::int32_t nowTime) {
    // Zero means not started: with delay 3, an entry first seen at tick 5 runs at tick 8.
    if (lastTime == 0) lastTime = nowTime;
    if (nowTime - lastTime < delay) return false;
    const std::int32_t old = lastTime;
    lastTime = nowTime;
    if (callback2) {
        callback2(nowTime, nowTime - old);
    } else if (callback) {
        callback();
    }
    return true;
}

const engine::DelegateKey& QOR_FrameTimeItem::callbackKey() const {
    // callback2 takes precedence, as in exec.
    return callback2 ? callback2.key() : callback.key();
}
