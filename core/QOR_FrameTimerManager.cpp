/*
 * Keeps the named timer groups of both kinds in one registry and pumps them in order of creation.
 * Groups are created on first request and shared with the caller. One recursive lock guards the
 * registry and is held for a whole pump, so other threads wait while callbacks on the pumping
 * thread can still reach the timers. Clearing during a pump ends it after the current group.
 */
#include "core/QOR_FrameTimerManager.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace {

// Being transparent, it lets find take a string_view without building a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

template <typename Group>
using GroupsByName =
    std::unordered_map<std::string, std::shared_ptr<Group>, NameHash, std::equal_to<>>;

using AnyGroup = std::variant<std::shared_ptr<QOR_FrameTimer>, std::shared_ptr<QOR_TimerFrame>>;

struct Registry {
    std::recursive_mutex lock;
    GroupsByName<QOR_FrameTimer> _dic;
    GroupsByName<QOR_TimerFrame> _timerDic;
    // Groups of both kinds in creation order, which the maps cannot give.
    std::vector<AnyGroup> keyDic;
    // Counts clears, so that a pump notices one made by a callback.
    unsigned clears = 0;
    bool pumping = false;
    // The rendered frame the login-scene pump last ran in; a clear forgets it.
    std::int64_t pumpedFrame = -1;
};

Registry& registry() {
    // Built on first use, so callers in static initialisers find it ready.
    static Registry r;
    return r;
}

template <typename Group>
std::shared_ptr<Group> findOrCreate(GroupsByName<Group>& groups, std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    auto found = groups.find(name);
    // A caller's pointer outlives clear, but that group is no longer pumped; the same name then
    // yields a new one.
    if (found != groups.end()) return found->second;
    auto group = std::make_shared<Group>();
    groups.emplace(std::string(name), group);
    r.keyDic.emplace_back(group);
    return group;
}

}  // namespace

std::shared_ptr<QOR_FrameTimer> QOR_FrameTimerManager::getInstance(std::string_view name) {
    return findOrCreate(registry()._dic, name);
}

std::shared_ptr<QOR_TimerFrame> QOR_FrameTimerManager::getTimer(std::string_view name) {
    return findOrCreate(registry()._timerDic, name);
}

void QOR_FrameTimerManager::frameHandle() {
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    // The recursive lock does not stop the same thread from coming back in, so this flag does.
    if (r.pumping) {
        engine::Log::warning("QOR_FrameTimerManager: frameHandle called from a timer callback");
        return;
    }
    r.pumping = true;
    struct PumpEnd {
        Registry& r;
        // Lowers the flag even when a callback throws, and before the lock is released.
        ~PumpEnd() { r.pumping = false; }
    } end{r};
    const unsigned clears = r.clears;
    // Indexing and rereading the size let callbacks create groups, which then tick in this same
    // pump.
    for (std::size_t pos = 0; pos < r.keyDic.size() && r.clears == clears; ++pos) {
        // A copy, so that a clear made by a callback leaves the running group alive.
        AnyGroup group = r.keyDic[pos];
        if (auto* frames = std::get_if<std::shared_ptr<QOR_FrameTimer>>(&group)) {
            (*frames)->enterFrameHandler();
        } else {
            std::get<std::shared_ptr<QOR_TimerFrame>>(group)->onTimer();
        }
    }
}

void QOR_FrameTimerManager::clear() {
    Registry& r = registry();
    std::lock_guard lock(r.lock);
    r._dic.clear();
    r._timerDic.clear();
    r.keyDic.clear();
    ++r.clears;
    r.pumpedFrame = -1;
}

void QOR_FrameTimerManager::frameHandleOncePerFrame() {
    Registry& r = registry();
    {
        std::lock_guard lock(r.lock);
        std::int64_t frame = engine::Time::frameCount();
        if (r.pumpedFrame == frame) return;
        // Marked before pumping, so a further call in the same frame returns early.
        r.pumpedFrame = frame;
    }
    frameHandle();
}

std::recursive_mutex& QOR_FrameTimerManager::registryLock() {
    return registry().lock;
}
