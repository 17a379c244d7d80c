#include "core/QOR_TimeFrameItem.h"

#include <utility>

QOR_TimeFrameItem::QOR_TimeFrameItem(float delay, std::int32_t repeat, OnTick0 callback,
                                     OnTick0 onOver)
    : callback(std::move(callback)), delay(delay), onOver(std::move(onOver)), repeat(repeat) {}

bool QOR_TimeFrameItem::exec(std::int32_t nowTime) {
    // At the group's first second-tick this sets 0 again, so such an entry is new once more at
    // the next one.
    if (lastTime == 0) lastTime = nowTime - 1;
    if (static_cast<float>(nowTime - lastTime) < delay) return false;
    lastTime = nowTime;
    callback();
    return true;
}
