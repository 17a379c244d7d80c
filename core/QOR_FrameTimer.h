#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/QOR_FrameTimeItem.h"
#include "core/TimerEntryList.h"
#include "engine/core/Delegate.h"

// A named group of frame-counted timer entries: one tick per pump. Registrations are keyed by
// callback identity; an unregistered entry leaves the list at the group's next tick. Every
// operation holds the timer registry's lock, so any thread may call it.
class QOR_FrameTimer {
  public:
    using OnTick0 = QOR_FrameTimeItem::OnTick0;
    using OnTick2 = QOR_FrameTimeItem::OnTick2;
    using OnTickEnd = QOR_FrameTimeItem::OnTickEnd;

    static constexpr std::int32_t DEFAULT_FRAME_RATE = 30;
    // The frame rate delays are counted in; only an entry's `counter` uses it.
    static constexpr std::int32_t STAGE_FRAME_RATE = 30;

    // Runs `callback` every `delay` ticks, `repeat` times (0 or less: for ever), then `onOver`.
    // A callback already registered, or waiting to leave, only gets the new delay and repeat.
    void add(std::string_view name, std::int32_t delay, std::int32_t repeat,
             const OnTick0& callback, const OnTickEnd& onOver = {}, std::int32_t frameRate = -1);
    // Always appends a new entry; returns its key (-1 when refused).
    std::int32_t addLuaTimer(std::string_view name, std::int32_t delay, std::int32_t repeat,
                             const OnTick0& callback);

    void remove(const OnTick0& callback);
    void remove(const OnTick2& callback);
    // Unregisters the callback of the entry with that key.
    void remove(std::int32_t key);
    template <typename Signature>
    void removeCallback(const engine::Delegate<Signature>& callback) {
        removeCallback(callback.key());
    }
    void removeCallback(const engine::DelegateKey& callback);

    // True while the callback is registered; false as soon as it was removed.
    template <typename Signature>
    bool hasFunction(const engine::Delegate<Signature>& callback) const {
        return hasFunction(callback.key());
    }
    bool hasFunction(const engine::DelegateKey& callback) const;

    // Drops every entry and registration; the tick and key counters go on.
    void dispose();

    void printKeyCount(std::string_view name) const;

    std::int32_t itemNum() const;
    std::int32_t nextKey() const;
    std::int32_t elapsedTime() const;
    // The entry list, for diagnostics: read on the pumping thread.
    std::size_t size() const;
    const QOR_FrameTimeItem& itemAt(std::size_t pos) const;

  private:
    friend class QOR_FrameTimerManager;

    struct Registration {
        bool live = false;
        // The entries of this callback, in list order.
        std::vector<QOR_FrameTimeItem*> entries;
    };

    // One tick; the manager's pump is the only caller.
    void enterFrameHandler();
    void visit(std::size_t pos, QOR_FrameTimeItem& item);

    bool refuseNull(const OnTick0& callback, std::string_view name) const;
    void append(Registration& registration, std::unique_ptr<QOR_FrameTimeItem> item);
    void dropEntry(std::size_t pos);
    void unregister(const engine::DelegateKey& callback);

    // Callback identity -> registration; a callback is registered while `live`, and its node
    // (whose address is stable) stays while entries of it are still in the list.
    std::unordered_map<engine::DelegateKey, Registration, engine::DelegateKeyHash> _itemDic;
    std::int32_t _itemNum = 0;
    // Each entry is tagged with its registration, so that a tick needs no lookup.
    TimerEntryList<QOR_FrameTimeItem, Registration*> callList;
    std::int32_t count = 0;
    std::int32_t elapsedTime_ = 0;
};
