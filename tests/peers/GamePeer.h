#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Clt2GateProtocol.h"
#include "net/TestGateway.h"

namespace peers {

using Bytes = std::vector<std::uint8_t>;

// A packet body as the server writes it: little-endian numbers and length-prefixed texts.
class PacketBody {
  public:
    PacketBody& u8(std::uint32_t v) { return put(v, 1); }
    PacketBody& u16(std::uint32_t v) { return put(v, 2); }
    PacketBody& i32(std::int64_t v) { return put(static_cast<std::uint64_t>(v), 4); }
    PacketBody& i64(std::int64_t v) { return put(static_cast<std::uint64_t>(v), 8); }
    PacketBody& text(const std::string& s);
    const Bytes& bytes() const { return bytes_; }

  private:
    PacketBody& put(std::uint64_t value, int count);
    Bytes bytes_;
};

// The game gateway on loopback, on its own thread: a key block for every connection, pongs for
// pings, and each packet of the client handed to the handler, which answers through sendRaw and
// sendScript. Packets are kept in the order they came.
class GamePeer {
  public:
    struct Packet {
        Clt2GateProtocol type;
        std::uint16_t id = 0;
        Bytes body;
        bool checkOk = false;
        // Which connection, counted from 1.
        int connection = 0;
    };
    // How the gateway meets new connections: accepted, refused (nothing listens) or left
    // without an answer.
    enum class Admission { Open, Refuse, Silent };
    using Handler = std::function<void(GamePeer&, const Packet&)>;
    using ConnectedHandler = std::function<void(GamePeer&, int connection)>;

    explicit GamePeer(Handler onPacket, ConnectedHandler onConnected = {},
                      std::uint16_t key = 0x3A5C);
    ~GamePeer();
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    bool ok() const { return gateway_.ok(); }
    int port() const { return gateway_.port(); }
    // Any thread; sent in order on the peer thread.
    void sendRaw(std::uint16_t id, const PacketBody& body);
    void sendScript(std::uint16_t id, const PacketBody& body);
    // Closes the client's connection; the next one is accepted again.
    void dropClient();
    // Any thread; returns once the gateway meets new connections so (false when it cannot).
    bool admit(Admission how);
    int connections() const { return connections_; }
    std::vector<Packet> received() const;

  private:
    void run();
    void applyAdmission();
    void flush();
    void readOne();
    void queue(Gate2CltProtocol type, std::uint16_t id, const PacketBody& body);

    Handler onPacket_;
    ConnectedHandler onConnected_;
    std::uint16_t key_;
    nettest::TestGateway gateway_;
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<Bytes> outgoing_;
    bool dropRequested_ = false;
    Admission wanted_ = Admission::Open;
    std::atomic<Admission> admission_{Admission::Open};
    std::atomic<bool> admissionFailed_{false};
    std::condition_variable admitted_;
    std::vector<Packet> received_;
    std::thread thread_;
};

}  // namespace peers
