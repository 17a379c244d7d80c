/*
 * Runs callbacks after a number of ticks, with registrations looked up by callback key and entries
 * kept in callList. Adding fills both; removing only clears the registration's live flag, and the
 * entry itself is dropped when a later tick visits it. The pump calls enterFrameHandler, which
 * counts the tick and hands entries to visit, where they run, expire or leave. Each registration
 * lists its entries by pointer and each entry is tagged with its registration, so the two sides
 * must be changed together.
 */
#include "core/QOR_FrameTimer.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"

namespace {

// The mutex is recursive, so a callback running inside the pump, which already holds it, can still
// add and remove timers.
std::unique_lock<std::recursive_mutex> lockRegistry() {
    return std::unique_lock(QOR_FrameTimerManager::registryLock());
}

}  // namespace

void QOR_FrameTimer::add(std::string_view name, std::int32_t delay, std::int32_t repeat,
                         const OnTick0& callback, const OnTickEnd& onOver, std::int32_t frameRate) {
    auto lock = lockRegistry();
    // Refused before the counters move, so a null callback uses up no key.
    if (refuseNull(callback, name)) return;
    Registration& registration = _itemDic[callback.key()];
    if (registration.live) {
        // There can be several entries, since addLuaTimer appends one per call. Their lastTime
        // stays, so the new delay counts from the last run.
        for (QOR_FrameTimeItem* entry : registration.entries) {
            entry->delay = delay;
            entry->repeat = repeat;
        }
        return;
    }
    ++_itemNum;
    auto item = std::make_unique<QOR_FrameTimeItem>(std::string(name), delay, repeat, callback,
                                                    onOver, frameRate);
    item->key = count++;
    if (registration.entries.empty()) {
        append(registration, std::move(item));
    } else {
        // Revives the entry still waiting to leave; the new key stays used.
        registration.entries.front()->delay = delay;
        registration.entries.front()->repeat = repeat;
    }
    registration.live = true;
}

std::int32_t QOR_FrameTimer::addLuaTimer(std::string_view name, std::int32_t delay,
                                         std::int32_t repeat, const OnTick0& callback) {
    auto lock = lockRegistry();
    if (refuseNull(callback, name)) return -1;
    ++_itemNum;
    auto item = std::make_unique<QOR_FrameTimeItem>(std::string(name), delay, repeat, callback,
                                                    OnTickEnd{}, -1);
    const std::int32_t key = item->key = count++;
    Registration& registration = _itemDic[callback.key()];
    // Unlike add, this does not look for an existing entry, so one callback can run on several
    // schedules under one registration.
    append(registration, std::move(item));
    registration.live = true;
    return key;
}

void QOR_FrameTimer::remove(const OnTick0& callback) {
    removeCallback(callback.key());
}

void QOR_FrameTimer::remove(const OnTick2& callback) {
    removeCallback(callback.key());
}

void QOR_FrameTimer::remove(std::int32_t key) {
    auto lock = lockRegistry();
    // Keys are handed out in increasing order and entries only ever appended, so the list is
    // sorted by key.
    std::size_t low = 0;
    std::size_t high = callList.slotCount();
    // Finds the first slot whose key is not below the wanted one. With keys 2, 5, 7 and key 5, mid
    // 1 sets high to 1, then mid 0 sets low to 1, and the search ends on slot 1.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (callList[mid].key < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // The search covers slots, not just listed entries, so a hit must also be listed and match
    // exactly.
    if (low < callList.slotCount() && callList.listed(low) && callList[low].key == key) {
        // Works through the callback, so other entries sharing it leave as well.
        unregister(callList[low].callback.key());
    }
}

void QOR_FrameTimer::removeCallback(const engine::DelegateKey& callback) {
    auto lock = lockRegistry();
    unregister(callback);
}

bool QOR_FrameTimer::hasFunction(const engine::DelegateKey& callback) const {
    auto lock = lockRegistry();
    auto found = _itemDic.find(callback);
    return found != _itemDic.end() && found->second.live;
}

void QOR_FrameTimer::dispose() {
    auto lock = lockRegistry();
    callList.clear();
    _itemDic.clear();
    _itemNum = 0;
}

void QOR_FrameTimer::printKeyCount(std::string_view name) const {
    auto lock = lockRegistry();
    std::size_t entries = 0;
    callList.forEach([&](const QOR_FrameTimeItem& item) { entries += item.name == name; });
    engine::Log::info(std::string(name) + " count:" + std::to_string(entries));
}

std::int32_t QOR_FrameTimer::itemNum() const {
    auto lock = lockRegistry();
    return _itemNum;
}

std::int32_t QOR_FrameTimer::nextKey() const {
    auto lock = lockRegistry();
    return count;
}

std::int32_t QOR_FrameTimer::elapsedTime() const {
    auto lock = lockRegistry();
    return elapsedTime_;
}

std::size_t QOR_FrameTimer::size() const {
    auto lock = lockRegistry();
    return callList.size();
}

// Takes no lock, as the returned reference would outlive it anyway.
const QOR_FrameTimeItem& QOR_FrameTimer::itemAt(std::size_t pos) const {
    return callList.at(pos);
}

void QOR_FrameTimer::enterFrameHandler() {
    // An empty group does not tick, so elapsedTime_ stands still until something is added.
    if (callList.empty()) return;
    ++elapsedTime_;
    callList.walkFromLast(elapsedTime_,
                          [this](std::size_t pos, QOR_FrameTimeItem& item) { visit(pos, item); });
}

void QOR_FrameTimer::visit(std::size_t pos, QOR_FrameTimeItem& item) {
    // Checked before exec, so an entry removed since the last tick leaves without running again.
    if (!callList.tagAt(pos)->live) {
        dropEntry(pos);
        return;
    }
    if (!item.exec(elapsedTime_)) return;
    // A callback that disposed the group took this entry with it.
    if (!callList.holds(pos, item)) return;
    // Zero or less repeats for ever. A repeat of 3 drops to 2, 1 and then 0, so the third run is
    // the last.
    if (item.repeat <= 0 || --item.repeat > 0) return;
    callList.tagAt(pos)->live = false;
    dropEntry(pos);
    // Runs after the drop: if this was the callback's only entry, its registration is gone and
    // onOver can add the same callback afresh.
    if (item.onOver) item.onOver();
}

bool QOR_FrameTimer::refuseNull(const OnTick0& callback, std::string_view name) const {
    if (callback) return false;
    engine::Log::error("QOR_FrameTimer: refused an entry without a callback: " + std::string(name));
    return true;
}

void QOR_FrameTimer::append(Registration& registration, std::unique_ptr<QOR_FrameTimeItem> item) {
    // The list takes ownership; the registration only borrows the pointer, which dropEntry removes
    // again.
    registration.entries.push_back(&callList.append(std::move(item), elapsedTime_, &registration));
}

void QOR_FrameTimer::dropEntry(std::size_t pos) {
    QOR_FrameTimeItem& item = callList[pos];
    Registration& registration = *callList.tagAt(pos);
    std::erase(registration.entries, &item);
    // Must come before the list erase, because the key is read from the entry. A registration
    // still live keeps its node.
    if (!registration.live && registration.entries.empty()) _itemDic.erase(item.callbackKey());
    callList.erase(pos);
}

void QOR_FrameTimer::unregister(const engine::DelegateKey& callback) {
    auto registration = _itemDic.find(callback);
    if (registration == _itemDic.end() || !registration->second.live) return;
    registration->second.live = false;
    --_itemNum;
    // With entries left, the node has to stay, because their tags point to it; dropEntry erases it
    // with the last one.
    if (registration->second.entries.empty()) _itemDic.erase(registration);
}
