#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "net/Clt2GateProtocol.h"
#include "net/Gate2CltProtocol.h"
#include "net/PacketEncryptor.h"

namespace nettest {

// A client socket connecting to 127.0.0.1:port without waiting for the handshake.
int connectNonBlocking(int port);

// The gateway side of the frame protocol on a loopback port, driven by the test thread: it
// accepts one client, writes frames (in one burst or byte by byte) and reads the client's
// frames back through the gateway-side inverses. Every wait is bounded.
class TestGateway {
  public:
    using Bytes = std::vector<std::uint8_t>;

    struct ClientFrame {
        Clt2GateProtocol type;
        // Data frames: the plain payload, and whether its check value held.
        Bytes payload;
        bool checkOk = false;
        // Ping frames: the time carried.
        std::uint64_t pingTime = 0;
    };

    // Listens on 127.0.0.1, or on ::1 for v6; ok() is false when that is not possible.
    explicit TestGateway(bool v6 = false, int backlog = 4);
    ~TestGateway();
    TestGateway(const TestGateway&) = delete;
    TestGateway& operator=(const TestGateway&) = delete;

    bool ok() const { return m_listen >= 0; }
    int port() const { return m_port; }
    bool accept(int timeoutMs = 5000);
    void send(const Bytes& bytes);
    void sendByteByByte(const Bytes& bytes);
    // Sends a key block that yields key and decodes the client's frames with it.
    void sendKey(std::uint16_t key);
    // True once the client's bytes wait to be read (or its end closed) within the wait.
    bool readable(int timeoutMs);
    bool hasClient() const { return m_client >= 0; }
    // The next client frame, or none when the client closed or the wait ran out.
    std::optional<ClientFrame> readFrame(int timeoutMs = 5000);
    // The next data frame, answering every ping before it with a pong.
    std::optional<ClientFrame> readDataFrame(int timeoutMs = 5000);
    void closeClient();
    // Nothing listens on the port until listenAgain: connection attempts are refused.
    void stopListening();
    bool listenAgain();
    // Connection attempts get no answer until releaseConnects: a connection of the gateway's
    // own keeps the accept queue full.
    bool holdConnects();
    void releaseConnects();
    // True once the client has closed its end.
    bool waitClientClosed(int timeoutMs = 5000);

    static Bytes keyFrame(std::uint16_t key);
    // A key block whose low-byte index lands outside the block.
    static Bytes badKeyFrame();
    static Bytes dataFrame(Gate2CltProtocol type, const Bytes& plain, std::uint8_t random = 0x5A);
    static Bytes pongFrame(std::uint64_t time);

  private:
    bool readExactly(std::uint8_t* out, std::size_t count, int timeoutMs);
    bool open(int port);

    bool m_v6 = false;
    int m_backlog = 0;
    int m_listen = -1;
    int m_filler = -1;
    int m_client = -1;
    int m_port = 0;
    std::uint16_t m_key = 0;
    PacketEncryptor m_encryptor;
};

}  // namespace nettest
