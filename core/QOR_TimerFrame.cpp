/*
 * Keeps a group's entries and moves its second counter on from the manager's pump. onTimer lets a
 * tick through by real time, timerHandler counts it and walks the entries, and each entry decides
 * in exec whether it is due. The registry lock is re-entrant, so a callback run by the pump can
 * add or remove entries on the same thread.
 */
#include "core/QOR_TimerFrame.h"

#include <memory>
#include <mutex>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace {

std::unique_lock<std::recursive_mutex> lockRegistry() {
    return std::unique_lock(QOR_FrameTimerManager::registryLock());
}

}  // namespace

void QOR_TimerFrame::add(float delay, std::int32_t repeat, const OnTick0& callback,
                         const OnTick0& onOver) {
    auto lock = lockRegistry();
    if (!callback) {
        engine::Log::error("QOR_TimerFrame: refused an entry without a callback");
        return;
    }
    if (slotOf(callback) >= 0) return;
    ++_itemNum;
    callList.append(std::make_unique<QOR_TimeFrameItem>(delay, repeat, callback, onOver),
                    elapsedTime_);
}

int QOR_TimerFrame::getIndex(const OnTick0& callback) const {
    auto lock = lockRegistry();
    const auto pos = slotOf(callback);
    return pos < 0 ? -1 : static_cast<int>(callList.indexOf(static_cast<std::size_t>(pos)));
}

void QOR_TimerFrame::remove(const OnTick0& callback) {
    auto lock = lockRegistry();
    const auto pos = slotOf(callback);
    if (pos < 0) return;
    callList.erase(static_cast<std::size_t>(pos));
    --_itemNum;
}

void QOR_TimerFrame::dispose() {
    auto lock = lockRegistry();
    callList.clear();
    _itemNum = 0;
}

std::int32_t QOR_TimerFrame::itemNum() const {
    auto lock = lockRegistry();
    return _itemNum;
}

std::int32_t QOR_TimerFrame::elapsedTime() const {
    auto lock = lockRegistry();
    return elapsedTime_;
}

float QOR_TimerFrame::lastTime() const {
    auto lock = lockRegistry();
    return lastTime_;
}

std::size_t QOR_TimerFrame::size() const {
    auto lock = lockRegistry();
    return callList.size();
}

const QOR_TimeFrameItem& QOR_TimerFrame::itemAt(std::size_t pos) const {
    return callList.at(pos);
}

std::ptrdiff_t QOR_TimerFrame::slotOf(const OnTick0& callback) const {
    return callList.find([&](const QOR_TimeFrameItem& item) { return item.callback == callback; });
}

// Takes no lock itself, because the pump that calls it already holds the registry's.
void QOR_TimerFrame::onTimer() {
    if (engine::Time::realtimeSinceStartup() - lastTime_ <= 1.0) return;
    // The mark moves to the present, not by one second, so a pause of 5 seconds yields one tick
    // and the rest is dropped.
    lastTime_ = static_cast<float>(engine::Time::realtimeSinceStartup());
    timerHandler();
}

void QOR_TimerFrame::timerHandler() {
    // An empty group does not count, so its counter stands still until an entry is added.
    if (callList.empty()) return;
    ++elapsedTime_;
    const std::int32_t now = elapsedTime_;
    callList.walkFromLast(now, [this, now](std::size_t, QOR_TimeFrameItem& item) {
        if (!item.exec(now)) return;
        // A repeat of 0 or less runs without end. A repeat of 3 falls to 2, 1 and then 0 at the
        // third run, which ends the entry.
        if (item.repeat <= 0 || --item.repeat > 0) return;
        // Removed before onOver runs, so that onOver can add the same callback again without add
        // ignoring it as a duplicate.
        remove(item.callback);
        if (item.onOver) item.onOver();
    });
}
