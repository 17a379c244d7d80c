/*
 * Implements the accessors that do more than read a field: the movement lock, a tick clock carried
 * forward between writes, and the send and receive stamps.
 */
#include "core/GlobalVar.h"

#include "combat/HookControl.h"
#include "engine/time/Time.h"

namespace {

float realtime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

}  // namespace

void GlobalVar::lockMove(bool value) {
    _lockMove = value;
    if (value) HookControl::Instance().stopWalk(true);
}

std::int64_t GlobalVar::cur_tick() {
    // The cast drops the fraction: 100 written at 10.0 s reads as 102 at 12.9 s.
    return _cutTick + static_cast<std::int32_t>(realtime() - _setTime);
}

void GlobalVar::cur_tick(std::int64_t value) {
    _cutTick = value;
    _setTime = realtime();
}

std::int64_t GlobalVar::localTime() {
    return (engine::WallClock::utcNow() - time1970) / engine::DateTime::TicksPerSecond;
}

void GlobalVar::setSendTime() {
    socket_send_time = realtime();
}

void GlobalVar::setReciveTime() {
    // Without a pending send the last measurement stays.
    if (socket_send_time == -1) return;
    socket_time = realtime() - socket_send_time;
    socket_send_time = -1;
}

void GlobalVar::reset() {
// Expands the declaring list again, so a field added there is reset too.
#define GLOBALVAR_RESET(type, name, initial) name = initial;
    GLOBALVAR_FIELDS(GLOBALVAR_RESET)
#undef GLOBALVAR_RESET
    _cutTick = 0;
    _setTime = 0;
    _lockMove = false;
}
