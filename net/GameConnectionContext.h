#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "net/ConnectionStatus.h"

// The connection state shared by the main thread and the socket thread. A request is published
// by writing the host and port first and the request flags last (release), and the socket
// thread reads the flags first (acquire), so it sees the request complete.
class GameConnectionContext {
  public:
    ConnectionStatus Status() const { return m_eStatus.load(); }
    void Status(ConnectionStatus status) { m_eStatus.store(status); }

    bool Inited() const { return m_bInited.load(std::memory_order_acquire); }
    void Inited(bool value) { m_bInited.store(value, std::memory_order_release); }

    std::uint32_t ConnId() const { return m_nConnId.load(); }
    // The serial number of the new attempt.
    std::uint32_t NextConnId() { return m_nConnId.fetch_add(1) + 1; }

    std::string Host() const {
        std::lock_guard lock(m_hostLock);
        return m_strHost;
    }
    void Host(std::string host) {
        std::lock_guard lock(m_hostLock);
        m_strHost = std::move(host);
    }

    std::int32_t Port() const { return m_nPort.load(); }
    void Port(std::int32_t port) { m_nPort.store(port); }

    bool Initiaitve() const { return m_bInitiaitve.load(std::memory_order_acquire); }
    void Initiaitve(bool value) { m_bInitiaitve.store(value, std::memory_order_release); }
    // Takes a pending request; true at most once per request.
    bool TakeInitiaitve() { return m_bInitiaitve.exchange(false, std::memory_order_acq_rel); }

    bool Reconnect() const { return m_bReconnect.load(); }
    void Reconnect(bool value) { m_bReconnect.store(value); }

    std::uint16_t PacketKey() const { return m_nPacketKey.load(); }
    void PacketKey(std::uint16_t key) { m_nPacketKey.store(key); }

    std::uint64_t LastPingTime() const { return m_nLastPingTime.load(); }
    void LastPingTime(std::uint64_t ms) { m_nLastPingTime.store(ms); }

    std::uint64_t LastPingBackTime() const { return m_nLastPingBackTime.load(); }
    void LastPingBackTime(std::uint64_t ms) { m_nLastPingBackTime.store(ms); }

  private:
    std::atomic<ConnectionStatus> m_eStatus{ConnectionStatus::eDisconnected};
    std::atomic<bool> m_bInited{false};
    std::atomic<std::uint32_t> m_nConnId{0};
    // A second Connect may write the host while the socket thread reads it for the first.
    mutable std::mutex m_hostLock;
    std::string m_strHost;
    std::atomic<std::int32_t> m_nPort{0};
    std::atomic<bool> m_bInitiaitve{false};
    std::atomic<bool> m_bReconnect{false};
    std::atomic<std::uint16_t> m_nPacketKey{0};
    std::atomic<std::uint64_t> m_nLastPingTime{0};
    std::atomic<std::uint64_t> m_nLastPingBackTime{0};
};
