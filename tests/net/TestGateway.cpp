/*
 * Plays the gateway's side of the game protocol on loopback, so client code can be tested over
 * real sockets. It holds one client at a time: accept() takes it, sendKey() gives it the key, and
 * the read methods decode its frames with that same key, so the key has to be sent before data
 * frames are read. The static frame builders return plain bytes, which a test can also cut up or
 * send in pieces. Failures and timeouts come back as false or an empty optional, not as
 * exceptions.
 */
#include "TestGateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "net/GameConnection.h"
#include "net/LittleEndian.h"

namespace nettest {

namespace {

// Writes the low byte first, whatever the machine's own order: 0x1234 in two bytes becomes 34 12.
void appendWord(TestGateway::Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The block tells the client where in it the two key bytes lie. Both indexes are stored with
// keyIndexStep taken off, wrapping at 256, so the reader adds the step back. The rest is a fixed
// pattern, which keeps runs repeatable: byte 7 is 270 - 256 = 14.
TestGateway::Bytes keyBlock(std::uint8_t lowIndex, std::uint8_t highIndex) {
    const ProtocolSettings settings = ProtocolSettings::current();
    TestGateway::Bytes block(ProtocolSettings::KEY_BLOCK_SIZE);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 37 + 11);
    block[settings.keyLowIndexPos] = static_cast<std::uint8_t>(lowIndex - settings.keyIndexStep);
    block[settings.keyHighIndexPos] = static_cast<std::uint8_t>(highIndex - settings.keyIndexStep);
    return block;
}

// These places must lie within the block and differ from the two index positions, or keyFrame()
// would overwrite an index with a key byte.
constexpr std::uint8_t kLowIndex = 40;
constexpr std::uint8_t kHighIndex = 60;

}  // namespace

// Returns while the handshake may still be under way, so the result of connect() isn't checked
// here. The caller polls for writability and must close the descriptor.
int connectNonBlocking(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// Port 0 lets the system pick a free port, so tests running side by side don't collide.
TestGateway::TestGateway(bool v6, int backlog) : m_v6(v6), m_backlog(backlog) {
    open(0);
}

// On success m_port holds the real port, and on failure the socket is closed and m_listen is -1.
bool TestGateway::open(int port) {
    m_listen = socket(m_v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return false;
    int yes = 1;
    // Lets listenAgain() bind the same port while connections from before are still winding down.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (m_v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        in6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
        in4->sin_family = AF_INET;
        in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in);
    }
    // getsockname() overwrites the address with the bound one, which is how the port chosen for 0
    // becomes known.
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listen, m_backlog) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(m_v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                        : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return true;
}

// A client that is already connected stays connected; new attempts are refused.
void TestGateway::stopListening() {
    if (m_listen < 0) return;
    close(m_listen);
    m_listen = -1;
}

// Comes back on the same port as before, so a client can reconnect with its old settings.
bool TestGateway::listenAgain() {
    return m_listen >= 0 || open(m_port);
}

// Makes later connects hang instead of being refused. Fails if it is already holding or not
// listening.
bool TestGateway::holdConnects() {
    // With no backlog one queued connection fills the queue, and the kernel drops further
    // handshakes unanswered.
    if (m_listen < 0 || m_filler >= 0 || listen(m_listen, 0) != 0) return false;
    m_filler = connectNonBlocking(m_port);
    // The filler counts once its handshake is done, so the wait for writability makes sure the
    // queue is full on return.
    pollfd connected{m_filler, POLLOUT, 0};
    return m_filler >= 0 && poll(&connected, 1, 5000) == 1;
}

void TestGateway::releaseConnects() {
    if (m_filler < 0) return;
    close(m_filler);
    m_filler = -1;
    // The queued end of the gateway's own connection is taken off before clients are again.
    pollfd queued{m_listen, POLLIN, 0};
    if (poll(&queued, 1, 1000) == 1) {
        const int end = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (end >= 0) close(end);
    }
    // On a socket that already listens, this just sets the backlog back.
    listen(m_listen, m_backlog);
}

TestGateway::~TestGateway() {
    closeClient();
    if (m_filler >= 0) close(m_filler);
    if (m_listen >= 0) close(m_listen);
}

// The previous client is dropped once a new one is waiting, so a timeout leaves it connected.
bool TestGateway::accept(int timeoutMs) {
    pollfd request{m_listen, POLLIN, 0};
    if (poll(&request, 1, timeoutMs) <= 0) return false;
    closeClient();
    m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client < 0) return false;
    int yes = 1;
    // Sends small writes at once, where the kernel might otherwise gather the single bytes of
    // sendByteByByte() into one packet.
    setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return true;
}

// Repeats after partial writes. If the client has gone, MSG_NOSIGNAL turns the signal that would
// end the process into an error, and the rest is dropped without notice.
void TestGateway::send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent =
            ::send(m_client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return;
        done += static_cast<std::size_t>(sent);
    }
}

void TestGateway::sendByteByByte(const Bytes& bytes) {
    for (std::uint8_t b : bytes) send(Bytes{b});
}

// Remembers the key, as readFrame() needs it to decode what the client sends next.
void TestGateway::sendKey(std::uint16_t key) {
    m_key = key;
    send(keyFrame(key));
}

// One deadline covers the whole count, so bytes trickling in don't extend it. On failure the bytes
// read so far are consumed, and the stream is no longer at the start of a frame.
bool TestGateway::readExactly(std::uint8_t* out, std::size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd request{m_client, POLLIN, 0};
        if (left.count() <= 0 || poll(&request, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t got = recv(m_client, out + done, count - done, 0);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Also true when the client has closed, because the end of the stream counts as readable.
bool TestGateway::readable(int timeoutMs) {
    pollfd request{m_client, POLLIN, 0};
    return m_client >= 0 && poll(&request, 1, timeoutMs) > 0;
}

// A ping is the type byte and 8 bytes of time. Other frames have an 8-byte header after the type:
// a 4-byte index word, a 2-byte check and a 2-byte size, followed by the payload. The timeout
// applies to each part on its own.
std::optional<TestGateway::ClientFrame> TestGateway::readFrame(int timeoutMs) {
    std::uint8_t type = 0;
    if (!readExactly(&type, 1, timeoutMs)) return std::nullopt;
    ClientFrame frame{static_cast<Clt2GateProtocol>(type), {}, false, 0};
    if (frame.type == Clt2GateProtocol::ePing) {
        std::uint8_t time[8];
        if (!readExactly(time, 8, timeoutMs)) return std::nullopt;
        frame.pingTime = littleendian::load<std::uint64_t>(time);
        return frame;
    }
    std::uint8_t header[8];
    if (!readExactly(header, 8, timeoutMs)) return std::nullopt;
    const auto word = littleendian::load<std::uint32_t>(header);
    const auto check = littleendian::load<std::uint16_t>(header + 4);
    const auto size = littleendian::load<std::uint16_t>(header + 6);
    Bytes scrambled(size);
    if (size > 0 && !readExactly(scrambled.data(), size, timeoutMs)) return std::nullopt;
    // The index depends on the key and the size, so it is recovered before the payload. The check
    // is computed over the decoded bytes; a mismatch still returns the frame, with checkOk false.
    const std::uint32_t index = m_encryptor.DecrpytPacketIndex(word, m_key, size);
    frame.payload = m_encryptor.DecryptClientPacket(scrambled, index);
    frame.checkOk = m_encryptor.CalcPacketDataVerify(frame.payload, m_key) == check;
    return frame;
}

// Answers pings on the way, so the client doesn't take the connection for dead. Each ping starts
// the timeout anew.
std::optional<TestGateway::ClientFrame> TestGateway::readDataFrame(int timeoutMs) {
    while (auto frame = readFrame(timeoutMs)) {
        if (frame->type != Clt2GateProtocol::ePing) return frame;
        send(pongFrame(frame->pingTime));
    }
    return std::nullopt;
}

void TestGateway::closeClient() {
    if (m_client < 0) return;
    close(m_client);
    m_client = -1;
}

// Data still arriving is read and thrown away, since the close shows up behind it. An error such
// as a reset counts as closed too.
bool TestGateway::waitClientClosed(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t scratch[256];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd request{m_client, POLLIN, 0};
        if (poll(&request, 1, 10) <= 0) continue;
        const ssize_t got = recv(m_client, scratch, sizeof scratch, 0);
        if (got <= 0) return true;
    }
    return false;
}

// The low byte goes to index 40 and the high byte to 60: key 0x1234 puts 0x34 and 0x12 there.
TestGateway::Bytes TestGateway::keyFrame(std::uint16_t key) {
    Bytes block = keyBlock(kLowIndex, kHighIndex);
    block[kLowIndex] = static_cast<std::uint8_t>(key);
    block[kHighIndex] = static_cast<std::uint8_t>(key >> 8);
    Bytes frame{static_cast<std::uint8_t>(Gate2CltProtocol::eKeyInit)};
    frame.insert(frame.end(), block.begin(), block.end());
    return frame;
}

// Names 200 as the place of the low byte and writes no key bytes into the block.
TestGateway::Bytes TestGateway::badKeyFrame() {
    Bytes block = keyBlock(200, kHighIndex);
    Bytes frame{static_cast<std::uint8_t>(Gate2CltProtocol::eKeyInit)};
    frame.insert(frame.end(), block.begin(), block.end());
    return frame;
}

// The frame is type, random byte, 2-byte size and scrambled payload. The scrambling key comes from
// the random byte and the size, so equal input gives equal bytes. The payload must fit in 65535
// bytes.
TestGateway::Bytes TestGateway::dataFrame(Gate2CltProtocol type, const Bytes& plain,
                                          std::uint8_t random) {
    PacketEncryptor encryptor;
    Bytes scrambled = plain;
    const auto size = static_cast<std::uint16_t>(plain.size());
    // The gate scrambling is its own inverse.
    encryptor.DecryptGatePacket(scrambled, encryptor.DecrpytGateKey(random, size));
    Bytes frame{static_cast<std::uint8_t>(type), random};
    appendWord(frame, size, 2);
    frame.insert(frame.end(), scrambled.begin(), scrambled.end());
    return frame;
}

// Carries the ping's own time back unchanged, in 8 bytes.
TestGateway::Bytes TestGateway::pongFrame(std::uint64_t time) {
    Bytes frame{static_cast<std::uint8_t>(Gate2CltProtocol::ePong)};
    appendWord(frame, time, 8);
    return frame;
}

}  // namespace nettest
