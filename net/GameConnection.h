#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>

#include "net/ByteBuffer.h"
#include "net/Clt2GateProtocol.h"
#include "net/GameConnectionContext.h"
#include "net/Gate2CltProtocol.h"
#include "net/NetworkEvent.h"
#include "net/PacketEncryptor.h"
#include "net/ProtocolSettings.h"

// The client's one TCP connection to the game gateway and its socket thread: connects when
// asked (one attempt per request, never by itself), parses and unscrambles gateway frames into
// network events, sends what the main thread queued, pings and drops a silent gateway.
class GameConnection {
  public:
    using Context = GameConnectionContext;

    static constexpr int MAX_RECV_COUNT = 65535;
    // Receives taken from a readable socket before the thread looks at its stop flag again.
    static constexpr int MAX_RECVS_PER_PASS = 16;
    static constexpr std::uint64_t PING_INTERVAL = 30000;
    static constexpr std::uint64_t PING_TIMEOUT = 2 * PING_INTERVAL;

    // The loop's timing; tests shorten it. Set before the thread starts.
    struct Intervals {
        std::chrono::milliseconds pass{20};
        std::uint64_t pingMs = PING_INTERVAL;
        std::uint64_t timeoutMs = PING_TIMEOUT;
    };

    // A resolved gateway address.
    struct Address {
        sockaddr_storage storage{};
        socklen_t length = 0;
    };
    // Host-name resolution for one attempt (family AF_INET or AF_INET6); none when the name
    // does not resolve. It runs on the socket thread without the socket lock.
    using Resolver = std::function<std::optional<Address>(const std::string& host,
                                                          std::int32_t port, int family)>;

    static GameConnection& Instance();
    // Stops and joins the thread and starts over with a fresh instance (tests).
    static void reset();

    GameConnection();
    ~GameConnection();
    GameConnection(const GameConnection&) = delete;
    GameConnection& operator=(const GameConnection&) = delete;

    void SetIntervals(const Intervals& intervals) { m_intervals = intervals; }
    // Replaces the operating system's resolver (tests); set before the thread starts.
    void SetResolver(Resolver resolver);
    std::uint32_t GetConnId() const { return m_oContext.ConnId(); }
    const Context& context() const { return m_oContext; }

    // Requests one attempt; the result arrives as event 101 or 102.
    void Connect(const std::string& host, std::int32_t port);
    void Start();
    void Stop();
    void Wait();
    // initiaite: the client asked for it, so a connected connection posts nothing.
    void Disconnect(bool initiaite);
    // Frames the written bytes of buffer (scrambling them in place) and queues the frame.
    void SendMessage(ByteBuffer& buffer, Clt2GateProtocol type);
    // The socket thread's frame parser over one receive; false on a protocol error. Reached
    // directly only by tools that feed bytes without a socket (the benchmark).
    bool dispatchPackets(std::span<const std::uint8_t> received);

  private:
    using FrameHandler = bool (GameConnection::*)();

    void run();
    void pass();
    // Sleeps until the socket can be read (or written, while a connect or a send waits), the
    // main thread wakes the thread, or one pass has gone by.
    void waitForWork();
    void wake();
    void connectServer(std::unique_lock<std::recursive_mutex>& socketLock);
    void openSocket(const Address& address);
    void pollConnect();
    void onConnected();
    void connectFailed();
    bool recvPackets();
    bool handlePingback();
    bool handleInitKey();
    bool handleServerStatus();
    bool handleLuaPacket();
    bool handleRawPacket();
    bool handleBinaryPacket(Gate2CltProtocol type);
    void checkConnection();
    void sendPing(std::uint64_t now);
    void sendData(std::span<const std::uint8_t> array, int offset = 0, int size = 0);
    void sendPackets();
    void closeSocket(ConnectionStatus previous);
    void post(NetworkEvent ev);
    void warnCaught(const char* what) const;
    static std::uint64_t now();

    const std::array<FrameHandler, 5> m_arrGate2CltHandlers;
    std::unique_ptr<std::thread> m_oThread;
    std::atomic<bool> m_bStop{false};
    // Written by the main thread (a stop, a connect request, a queued send) to cut a wait short.
    int m_wakeFd = -1;
    Intervals m_intervals;
    Resolver m_resolver;

    std::atomic<int> m_nWriteOffset{0};
    std::mutex m_oWriteLock;
    std::vector<std::uint8_t> m_arrWriteBuffer;

    Context m_oContext;
    // Where the key block hides the packet key, as the settings stood at construction.
    const ProtocolSettings m_settings;
    PacketEncryptor m_oEncryptor;
    // Guards the socket and serialises Disconnect; the socket thread holds it for a whole pass.
    std::recursive_mutex m_oSocketLock;
    int m_oSocket = -1;
    std::uint64_t m_nConnectStart = 0;
    std::vector<std::uint8_t> m_arrReceiveBuffer;
    PacketEncryptor m_oDecryptor;
    ByteBuffer m_oPingBuffer;
    ByteBuffer m_oReaderBuffer;
};
