#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/Gate2CltProtocol.h"
#include "net/NetEvent.h"
#include "net/NetworkEvent.h"

// The double queue of network events: the socket thread appends under the lock, the main
// thread swaps the queues once per frame and drains within a budget, turning connection events
// into event-bus events and handing packets to the dispatcher.
class NetworkManager {
  public:
    using Clock = std::function<std::chrono::nanoseconds()>;
    static constexpr std::chrono::milliseconds DRAIN_BUDGET{5};

    // Any thread.
    static void AddNetEvent(std::uint32_t connId, NetworkEvent ev, Gate2CltProtocol type,
                            std::vector<std::uint8_t> data);
    // Main thread, once per rendered frame.
    static void processEvents();

    static bool DisableDispatch() { return m_bDisableDispatch; }
    static void DisableDispatch(bool value) { m_bDisableDispatch = value; }

    // The wall clock of the drain budget (tests step their own).
    static void setClock(Clock clock);
    // Empty queues, dispatch on, the steady clock (tests).
    // Drops every event waiting to be drained.
    static void discardEvents();
    static void reset();

  private:
    // False when a handler threw, which ends this frame's drain.
    static bool handleEvent(NetEvent& ev);
    static void handleRecvData(NetEvent& ev);

    static inline bool m_bDisableDispatch = false;
};
