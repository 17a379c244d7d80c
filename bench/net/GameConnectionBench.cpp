/*
 * Measures what the client's connection code costs over bare sockets, with two benchmarks through
 * GameConnection and two over a plain socket pair moving the same payload sizes. A second thread
 * plays the gateway, either echoing or streaming frames, while the benchmark thread sends and
 * drains. A registered handler adds each reply's size to a global count, and an iteration ends
 * once that count reaches the expected payload. The connection, dispatcher and network manager are
 * global state, so the client fixture resets them before and after use.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/Delegate.h"
#include "net/GameConnection.h"
#include "net/Logic2CltRpcMsg.h"
#include "net/MessageDispatcher.h"
#include "net/NetStreamWriterPool.h"
#include "net/NetworkManager.h"
#include "net/PacketEncryptor.h"

// The socket thread against a plain blocking loopback pair: a script packet's round trip
// through an echoing gateway, and the gateway-to-client stream.
namespace {

using Bytes = std::vector<std::uint8_t>;

// Header length of a frame sent by the client, with the payload size in its last two bytes. Frames
// from the gateway have a four-byte header instead.
constexpr std::size_t kFrameHeader = 9;
// 8 MiB, which at 16384 payload bytes a frame makes 512 frames per iteration.
constexpr std::size_t kStreamBytes = 8u << 20;
constexpr std::uint16_t kStreamPayload = 16384;

// A stream read may return fewer bytes than asked for, so it repeats until the count is met. End
// of stream and errors both give false, even after part of the data has arrived.
bool readExactly(int fd, std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        const ssize_t got = read(fd, out, count);
        if (got <= 0) return false;
        out += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the process by default.
        const ssize_t sent = send(fd, data, count, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

// A listening socket on 127.0.0.1 that hands out blocking connections.
class Loopback {
  public:
    Loopback() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one, and getsockname reads it
        // back below.
        bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listen, 4);
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Loopback() { close(m_listen); }
    int port() const { return m_port; }
    // The leading :: reaches the system call; without it the name would find this member.
    int accept() const { return ::accept(m_listen, nullptr, nullptr); }
    // A plain client connection and its accepted end.
    std::pair<int, int> pair() const {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        // Connecting before accepting works on one thread because the system completes the
        // handshake into the listen queue. The caller owns both descriptors.
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return {client, accept()};
    }

  private:
    int m_listen = -1;
    int m_port = 0;
};

// A gateway script frame whose payload the client reads as message ReadyForRun.
Bytes gatewayFrame(std::uint16_t size) {
    Bytes payload(size, 0x42);
    payload[0] = static_cast<std::uint8_t>(Logic2CltRpcMsg::ReadyForRun);
    payload[1] = 0;
    const PacketEncryptor scrambler;
    const std::uint8_t random = 0x3C;
    // Runs the client's decrypt routine over plain bytes to scramble them, which relies on a
    // second pass with the same key restoring them. The key comes from the random byte and the
    // size, and the header carries both.
    scrambler.DecryptGatePacket(payload, scrambler.DecrpytGateKey(random, size));
    // The size goes low byte first: 16384 is 0x4000 and becomes 0x00, 0x40.
    Bytes frame{static_cast<std::uint8_t>(Gate2CltProtocol::eLuaPacket), random,
                static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Payload bytes seen by the handler. Each iteration must zero it before anything is sent, or old
// replies would end the drain early.
std::size_t g_received = 0;

void countReply(ByteBuffer& body) {
    // The 2 stands for the message id, which is no longer among the unread bytes: a payload of 100
    // arrives here with 98 left.
    g_received += static_cast<std::size_t>(body.UnReadCount()) + 2;
}

// The client connection on the real socket thread (its default 20 ms pass) with the reply
// handler registered; the gateway end is accepted.
class ConnectedClient {
  public:
    explicit ConnectedClient(const Loopback& loopback) {
        NetworkManager::reset();
        MessageDispatcher::reset();
        GameConnection::reset();
        // Registered before connecting, so that no reply can arrive without a handler.
        MessageDispatcher::RegisterLuaPacketHandler(Logic2CltRpcMsg::ReadyForRun,
                                                    MessageDispatcher::MessageHandle(&countReply));
        GameConnection::Instance().Connect("127.0.0.1", loopback.port());
        gateway = loopback.accept();
        // The gateway's accept can return before the connection has updated its own status, so
        // this waits for the client side as well.
        while (GameConnection::Instance().context().Status() != ConnectionStatus::eConnected) {
            std::this_thread::yield();
        }
    }
    ~ConnectedClient() {
        GameConnection::reset();
        close(gateway);
        MessageDispatcher::reset();
        NetworkManager::reset();
    }
    // Drains until the replies hold `bytes` payload bytes.
    static void drainUntil(std::size_t bytes) {
        while (g_received < bytes) NetworkManager::processEvents();
    }

    // Owned by this object and closed in its destructor, so a thread using it must be joined
    // first.
    int gateway = -1;
};

// Echoes every client frame with a gateway frame of the same payload size.
void echoFrames(int gateway) {
    Bytes header(kFrameHeader);
    Bytes payload;
    while (readExactly(gateway, header.data(), header.size())) {
        // Low byte first: 0x64, 0x00 gives 100. The payload is read to keep the stream in step,
        // but the reply is built from its size alone.
        const auto size = static_cast<std::uint16_t>(header[7] | header[8] << 8);
        payload.resize(size);
        if (!readExactly(gateway, payload.data(), size)) return;
        const Bytes reply = gatewayFrame(size);
        if (!writeAll(gateway, reply.data(), reply.size())) return;
    }
}

void BM_RoundTripThroughGameConnection(benchmark::State& state) {
    const auto size = static_cast<std::uint16_t>(state.range(0));
    Loopback loopback;
    ConnectedClient client(loopback);
    std::thread echo(echoFrames, client.gateway);
    // Two bytes short of the payload size, as the writer supplies the rest: 98 body bytes make a
    // payload of 100. The drain below waits for an echo of the full size.
    const Bytes body(size - 2, 0x17);
    for (auto _ : state) {
        g_received = 0;
        auto writer = NetStreamWriterPool::Get(static_cast<std::uint16_t>(7));
        writer->WriteBytes(body);
        NetStreamWriter::SendToLua(std::move(writer));
        ConnectedClient::drainUntil(size);
    }
    // Disconnecting ends the echo thread's blocking read; joining first would wait for ever.
    GameConnection::Instance().Disconnect(true);
    echo.join();
}
// Real time is reported because much of the work happens on other threads, which the benchmark
// thread's CPU time would miss.
BENCHMARK(BM_RoundTripThroughGameConnection)
    ->Arg(100)
    ->Arg(16384)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_RoundTripPlainPair(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Loopback loopback;
    const auto [client, server] = loopback.pair();
    // The init capture gives the lambda its own copy, since a structured binding can't be captured
    // by name in every standard.
    std::thread echo([server = server, size] {
        Bytes buffer(size);
        while (readExactly(server, buffer.data(), size) && writeAll(server, buffer.data(), size)) {
        }
    });
    Bytes buffer(size, 0x17);
    for (auto _ : state) {
        writeAll(client, buffer.data(), size);
        readExactly(client, buffer.data(), size);
    }
    // Shutting down wakes the echo thread with end of stream. The descriptors are closed only
    // after the join, so that the thread never uses a closed one.
    shutdown(client, SHUT_RDWR);
    echo.join();
    close(client);
    close(server);
}
BENCHMARK(BM_RoundTripPlainPair)
    ->Arg(100)
    ->Arg(16384)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_GatewayToClientThroughGameConnection(benchmark::State& state) {
    Loopback loopback;
    ConnectedClient client(loopback);
    const Bytes frame = gatewayFrame(kStreamPayload);
    const std::size_t frames = kStreamBytes / kStreamPayload;
    for (auto _ : state) {
        g_received = 0;
        std::thread stream([&] {
            for (std::size_t i = 0; i < frames; ++i)
                writeAll(client.gateway, frame.data(), frame.size());
        });
        // Waits for payload bytes alone, 512 x 16384 = 8388608, while the throughput below also
        // counts the four header bytes of each frame, 8390656 in all.
        ConnectedClient::drainUntil(frames * kStreamPayload);
        stream.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frames * frame.size()));
}
BENCHMARK(BM_GatewayToClientThroughGameConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GatewayToClientPlainPair(benchmark::State& state) {
    Loopback loopback;
    const auto [client, server] = loopback.pair();
    const Bytes frame = gatewayFrame(kStreamPayload);
    const std::size_t frames = kStreamBytes / kStreamPayload;
    const std::size_t total = frames * frame.size();
    Bytes buffer(GameConnection::MAX_RECV_COUNT);
    for (auto _ : state) {
        // Writes from its own thread because both sockets block: a single thread sending 8 MiB
        // before reading could stall once the socket buffers were full.
        std::thread stream([&, server = server] {
            for (std::size_t i = 0; i < frames; ++i) writeAll(server, frame.data(), frame.size());
        });
        // Reads exactly what one iteration sends, however it is split up, so the next one starts
        // with an empty stream.
        for (std::size_t got = 0; got < total;) {
            const ssize_t count = read(client, buffer.data(), buffer.size());
            if (count <= 0) break;
            got += static_cast<std::size_t>(count);
        }
        stream.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    close(client);
    close(server);
}
BENCHMARK(BM_GatewayToClientPlainPair)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
