/*
 * Turns timed waits into routines that end in a script call, and runs the late actions at each
 * LateUpdate. A wait's routine holds its own copy of the function, so the caller need not keep
 * one. The two static helpers serve all the action lists and keep an action at most once in a
 * list.
 */
#include "core/QOR_GlobalTimer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

void QOR_GlobalTimer::WaitForSecond(float seconds, engine::LuaFunction callBack) {
    startRoutine(pWaitForSecond({seconds, std::move(callBack)}));
}

void QOR_GlobalTimer::WaitForEndOfFrame(engine::LuaFunction callBack) {
    engine::Log::info("WaitForEndOfFrame");
    startRoutine(pWaitForEndOfFrame(std::move(callBack)));
}

void QOR_GlobalTimer::LateUpdate() {
    // Live length: an action added during the walk runs in this step, and one that removes
    // itself lets the next action slide into its place until the next frame.
    for (std::size_t i = 0; i < _lateStepList.size(); ++i) {
        // Copied because the action may add or remove entries, which can move or destroy the list
        // element while it runs.
        UPDATE action = _lateStepList[i];
        engine::Log::contained([&] { action(static_cast<float>(engine::Time::deltaTime())); },
                               [] { return "late step action"; });
    }
}

engine::Routine QOR_GlobalTimer::pWaitForSecond(VoWaitForSecond record) {
    co_await engine::waitSeconds(record.second);
    record.callBack.call({});
}

engine::Routine QOR_GlobalTimer::pWaitForEndOfFrame(engine::LuaFunction callBack) {
    engine::Log::info("pWaitForEndOfFrame");
    co_await engine::endOfFrame();
    callBack.call({});
}

void QOR_GlobalTimer::addOnce(std::vector<UPDATE>& list, const UPDATE& action) {
    if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void QOR_GlobalTimer::removeFirst(std::vector<UPDATE>& list, const UPDATE& action) {
    auto found = std::find(list.begin(), list.end(), action);
    // An action that is not in the list is ignored, and the others keep their order.
    if (found != list.end()) list.erase(found);
}
