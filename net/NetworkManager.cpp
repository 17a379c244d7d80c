/*
 * Carries network events from whichever thread reports them to handlers on the main thread.
 * AddNetEvent fills a pooled record and queues it under the lock; processEvents takes the whole
 * queue in one swap and passes the records to handleEvent one by one. Data packets go on through
 * handleRecvData to the dispatcher, while connection changes become named MsgUtil calls. A drain
 * ends early on an exception, on dispatch being turned off or on a spent budget, and the records
 * left in processingEvents are finished before newer ones are swapped in.
 */
#include "net/NetworkManager.h"

#include <string>
#include <utility>

#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "net/ByteBufferPool.h"
#include "net/GameConnection.h"
#include "net/MessageDispatcher.h"
#include "net/NetEventPool.h"
#include "net/NetworkSingletons.h"
#include "net/QOR_ConnectionManager.h"

namespace {

// A steady clock never runs backwards, so a change of the system time cannot stretch or cut the
// drain budget.
std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

NetworkManager::Clock& drainClock() {
    static NetworkManager::Clock clock = steadyNow;
    return clock;
}

// Names the packet identifier of a data event, so that a failing handler can be found.
std::string describe(const NetEvent& ev) {
    if (ev.ev != NetworkEvent::RecvData || ev.buffer.size() < 2)
        return "network event " + std::to_string(static_cast<int>(ev.ev));
    // The identifier is the first two bytes, low byte first: 0x34 0x12 gives 0x1234, reported as
    // 4660.
    const int id = ev.buffer[0] | ev.buffer[1] << 8;
    return "network packet " + std::to_string(id);
}

}  // namespace

void NetworkManager::AddNetEvent(std::uint32_t connId, NetworkEvent ev, Gate2CltProtocol type,
                                 std::vector<std::uint8_t> data) {
    // The record is filled before the lock is taken, so the other thread waits only for the
    // append. It comes from a pool, so each field is overwritten here.
    std::unique_ptr<NetEvent> record = NetEventPool::Get();
    record->connId = connId;
    record->ev = ev;
    record->buffer = std::move(data);
    record->type = type;
    NetworkSingletons& net = NetworkSingletons::get();
    std::lock_guard lock(net.lockObject);
    net.recvEvents.Put(std::move(record));
}

void NetworkManager::processEvents() {
    if (m_bDisableDispatch) return;
    NetworkSingletons& net = NetworkSingletons::get();
    TObjectPool<NetEvent>& processingEvents = net.processingEvents;
    // Swapping only when the last batch is used up keeps events left over from an earlier frame
    // ahead of newer ones. The lock covers just the swap, so handlers run without blocking the
    // socket thread.
    if (processingEvents.Count() == 0) {
        std::lock_guard lock(net.lockObject);
        std::swap(net.recvEvents, processingEvents);
    }
    if (processingEvents.Count() == 0) return;
    const std::chrono::nanoseconds start = drainClock()();
    while (std::unique_ptr<NetEvent> ev = processingEvents.Get()) {
        const bool handled = handleEvent(*ev);
        // The record goes back to its pool before either return below, so a failing handler does
        // not lose it.
        NetEventPool::Put(std::move(ev));
        // A handler may turn dispatch off in the middle of a drain; the remaining events then wait
        // until it is on again.
        if (!handled || m_bDisableDispatch) return;
        // Checked after the event, so each drain handles at least one: a single handler of 7 ms
        // overruns the 5 ms budget and ends the drain once it is done.
        if (drainClock()() - start > DRAIN_BUDGET) return;
    }
}

bool NetworkManager::handleEvent(NetEvent& ev) {
    return engine::Log::contained(
        [&ev] {
            switch (ev.ev) {
                case NetworkEvent::RecvData:
                    handleRecvData(ev);
                    break;
                case NetworkEvent::Connected:
                    MsgUtil::callFunc("loginConnection");
                    MsgUtil::callFunc("reConnection");
                    break;
                case NetworkEvent::ConnectFailure:
                    engine::Log::info("连接失败");
                    MsgUtil::callFunc("connectError");
                    break;
                case NetworkEvent::Disconnect:
                    MsgUtil::callFunc("connectionLost");
                    // Outside the scene "main" the loss is reported through connectionLost alone,
                    // with no alert.
                    if (engine::SceneManager::activeSceneName() != "main") break;
                    engine::Log::info("连接断开");
                    QOR_ConnectionManager::errorAlert(QOR_Language::getValue(10003), false);
                    break;
                case NetworkEvent::InitKey:
                    engine::Log::info("收到InitKey");
                    MsgUtil::callFunc("connectionInitKey");
                    MsgUtil::callFunc("reConnectInitKey");
                    break;
                case NetworkEvent::DisconnectCall:
                    engine::Log::info("网络层调用断开");
                    break;
            }
        },
        [&ev] { return describe(ev); });
}

// Packets of an earlier connection would otherwise be applied to the current session.
void NetworkManager::handleRecvData(NetEvent& ev) {
    const std::uint32_t current = GameConnection::Instance().GetConnId();
    if (ev.connId != current) {
        engine::Log::info("drop packet of connection " + std::to_string(ev.connId) + ", current " +
                          std::to_string(current));
        return;
    }
    std::unique_ptr<ByteBuffer> buffer = ByteBufferPool::Get(ev.buffer);
    // The destructor gives the buffer back even when Dispatch throws; the exception then travels
    // on to handleEvent.
    struct Refill {
        std::unique_ptr<ByteBuffer>& buffer;
        ~Refill() { ByteBufferPool::Put(std::move(buffer)); }
    } refill{buffer};
    MessageDispatcher::Dispatch(ev.connId, ev.type, *buffer);
}

void NetworkManager::setClock(Clock clock) {
    // An empty function selects the steady clock again, which reset relies on when it passes
    // nullptr.
    drainClock() = clock ? std::move(clock) : steadyNow;
}

void NetworkManager::discardEvents() {
    NetworkSingletons& net = NetworkSingletons::get();
    {
        std::lock_guard lock(net.lockObject);
        while (net.recvEvents.Count() > 0) NetEventPool::Put(net.recvEvents.Get());
    }
    while (net.processingEvents.Count() > 0) NetEventPool::Put(net.processingEvents.Get());
}

void NetworkManager::reset() {
    discardEvents();
    m_bDisableDispatch = false;
    setClock(nullptr);
}
