/*
 * A network thread does the socket's work: each round runs one pass for the current status, then
 * sleeps in poll until the socket is ready, a wake comes or the interval ends. Connect only stores
 * the target and wakes that thread. Received bytes gather in a reader buffer, are cut into frames
 * by type and go on to NetworkManager as events; outgoing frames are queued under the write lock
 * and sent by the thread. The socket lock covers changes of socket and status, and failures end in
 * Disconnect, which closes the socket and posts the matching event.
 */
#include "net/GameConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/TimeManager.h"
#include "engine/core/Log.h"
#include "net/ByteBufferPool.h"
#include "net/NetworkManager.h"
#include "net/NetworkSingletons.h"

namespace {

const char* statusName(ConnectionStatus status) {
    switch (status) {
        case ConnectionStatus::eConnecting:
            return "eConnecting";
        case ConnectionStatus::eConnected:
            return "eConnected";
        default:
            return "eDisconnected";
    }
}

// An IPv6 literal has a colon after its first character; a host name counts as IPv4.
bool isV6(const std::string& host) {
    return host.find(':', 1) != std::string::npos;
}

std::string endpoint(const GameConnectionContext& context) {
    return context.Host() + ":" + std::to_string(context.Port());
}

std::optional<GameConnection::Address> resolveHost(const std::string& host, std::int32_t port,
                                                   int family) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return std::nullopt;
    GameConnection::Address address;
    address.length = static_cast<socklen_t>(found->ai_addrlen);
    // Copied out because freeaddrinfo releases the list; only the first address found is used.
    std::memcpy(&address.storage, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    return address;
}

}  // namespace

GameConnection& GameConnection::Instance() {
    return NetworkSingletons::get().connection();
}

void GameConnection::reset() {
    NetworkSingletons::get().dropConnection();
}

// A frame's type byte indexes the handler table, so its order is part of the wire protocol: 0
// pingback, 1 init key, 2 server status, 3 Lua packet, 4 raw packet.
GameConnection::GameConnection()
    : m_arrGate2CltHandlers{&GameConnection::handlePingback, &GameConnection::handleInitKey,
                            &GameConnection::handleServerStatus, &GameConnection::handleLuaPacket,
                            &GameConnection::handleRawPacket},
      m_arrWriteBuffer(MAX_RECV_COUNT),
      m_settings(ProtocolSettings::current()),
      m_oEncryptor(m_settings),
      m_arrReceiveBuffer(MAX_RECV_COUNT),
      m_oDecryptor(m_settings) {
    SetResolver(nullptr);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        engine::Log::error(std::string("socket thread wake-up: ") + std::strerror(errno));
}

// An empty resolver restores the default look-up, so m_resolver can always be called.
void GameConnection::SetResolver(Resolver resolver) {
    m_resolver = resolver ? std::move(resolver) : resolveHost;
}

// The thread is joined before the descriptor closes, because it polls m_wakeFd until it leaves its
// loop.
GameConnection::~GameConnection() {
    Stop();
    Wait();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

// The status stays eDisconnected until the thread takes the request, so a second call before then
// is accepted too and replaces the target. The fields are set before Start and wake, so that the
// pass these trigger finds them filled.
void GameConnection::Connect(const std::string& host, std::int32_t port) {
    if (m_oContext.Status() != ConnectionStatus::eDisconnected) {
        engine::Log::info("Don't need Connect.");
        return;
    }
    m_oContext.Host(host);
    m_oContext.Port(port);
    m_oContext.Reconnect(true);
    m_oContext.Inited(true);
    m_oContext.Initiaitve(true);
    Start();
    wake();
}

void GameConnection::Start() {
    // A stopped thread still counts until Wait has joined it, so a restart needs Stop, Wait, then
    // Start.
    if (m_oThread) return;
    // Cleared before the thread exists, or its loop could end before the first pass.
    m_bStop = false;
    m_oThread = std::make_unique<std::thread>([this] { run(); });
    pthread_setname_np(m_oThread->native_handle(), "NetworkThread");
}

void GameConnection::Stop() {
    m_bStop = true;
    wake();
}

void GameConnection::wake() {
    const std::uint64_t one = 1;
    // A full counter already wakes the thread.
    if (m_wakeFd >= 0 && write(m_wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        engine::Log::warning(std::string("socket thread wake-up: ") + std::strerror(errno));
}

// Must not be called on the network thread, which cannot join itself, nor with the socket lock
// held, which the thread needs for its last Disconnect.
void GameConnection::Wait() {
    if (!m_oThread) return;
    m_oThread->join();
    m_oThread.reset();
}

void GameConnection::run() {
    while (!m_bStop) {
        try {
            pass();
        } catch (const std::exception& error) {
            // Logged before Disconnect, so the message shows the status in which the pass failed.
            // The exception has already released the pass's lock.
            warnCaught(error.what());
            Disconnect(false);
            continue;
        }
        waitForWork();
    }
    Disconnect(true);
}

void GameConnection::waitForWork() {
    // poll ignores a negative descriptor, so the second entry stays idle while there is no socket.
    // If the eventfd could not be made, the first is ignored too and the loop runs on the interval
    // alone.
    std::array<pollfd, 2> fds{pollfd{m_wakeFd, POLLIN, 0}, pollfd{-1, 0, 0}};
    {
        std::lock_guard lock(m_oSocketLock);
        switch (m_oContext.Status()) {
            case ConnectionStatus::eConnecting:
                fds[1] = {m_oSocket, POLLOUT, 0};
                break;
            case ConnectionStatus::eConnected:
                // POLLOUT is asked for only with bytes queued: an idle socket is nearly always
                // writable, and poll would return at once every time.
                fds[1] = {m_oSocket,
                          static_cast<short>(POLLIN | (m_nWriteOffset > 0 ? POLLOUT : 0)), 0};
                break;
            case ConnectionStatus::eDisconnected:
                break;
        }
    }
    if (m_bStop) return;
    // A socket closed meanwhile is seen again by the next pass, under the lock.
    if (poll(fds.data(), fds.size(), static_cast<int>(m_intervals.pass.count())) <= 0) return;
    // One read sets the eventfd counter back to zero, so several wakes since the last round cost
    // one extra pass.
    std::uint64_t wakes = 0;
    if (fds[0].revents & POLLIN && read(m_wakeFd, &wakes, sizeof wakes) < 0 && errno != EAGAIN)
        engine::Log::warning(std::string("socket thread wake-up: ") + std::strerror(errno));
}

void GameConnection::pass() {
    std::unique_lock lock(m_oSocketLock);
    switch (m_oContext.Status()) {
        case ConnectionStatus::eDisconnected:
            connectServer(lock);
            break;
        case ConnectionStatus::eConnecting:
            pollConnect();
            break;
        case ConnectionStatus::eConnected:
            // After a false the socket is already closed, so sending and the ping check must be
            // skipped.
            if (recvPackets()) {
                sendPackets();
                checkConnection();
            }
            break;
    }
}

// Entered and left with socketLock held, though it is released during the look-up. Does nothing
// until Connect has supplied a target and raised the initiative flag.
void GameConnection::connectServer(std::unique_lock<std::recursive_mutex>& socketLock) {
    if (!m_oContext.Inited() || !m_oContext.TakeInitiaitve()) return;
    m_oContext.Status(ConnectionStatus::eConnecting);
    const std::uint32_t attempt = m_oContext.NextConnId();
    {
        std::lock_guard lock(m_oWriteLock);
        // Bytes still queued for the previous connection must not open the new stream; likewise
        // the reader buffer is emptied, or half an old frame would be parsed as the start of a new
        // one.
        m_nWriteOffset = 0;
    }
    m_oReaderBuffer.Reset();
    const std::string host = m_oContext.Host();
    const bool v6 = isV6(host);
    engine::Log::info(v6 ? "Connect InterNetworkV6" : "Connect InterNetwork");
    // A name look-up can take seconds: without the lock, Disconnect never waits for it.
    socketLock.unlock();
    const std::optional<Address> address =
        m_resolver(host, m_oContext.Port(), v6 ? AF_INET6 : AF_INET);
    socketLock.lock();
    // A Disconnect meanwhile ended this attempt and reported it.
    if (m_oContext.Status() != ConnectionStatus::eConnecting || m_oContext.ConnId() != attempt)
        return;
    if (!address) return connectFailed();
    openSocket(*address);
}

// The connect never blocks the thread: it completes in later passes, so a stop request or a
// Disconnect ends a connect to an unreachable host at once.
void GameConnection::openSocket(const Address& address) {
    m_oSocket = socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int result = m_oSocket < 0
                           ? -1
                           : connect(m_oSocket, reinterpret_cast<const sockaddr*>(&address.storage),
                                     address.length);
    // Saved at once, since later calls may overwrite errno.
    const int error = errno;
    if (result == 0) return onConnected();
    // EINPROGRESS is the normal answer of a non-blocking connect; the status stays eConnecting and
    // pollConnect finishes the work.
    if (m_oSocket >= 0 && error == EINPROGRESS) {
        m_nConnectStart = now();
        return;
    }
    connectFailed();
}

void GameConnection::pollConnect() {
    pollfd request{m_oSocket, POLLOUT, 0};
    // A zero timeout only asks for the state, as the waiting was done in waitForWork and the
    // socket lock is held here.
    const int ready = poll(&request, 1, 0);
    if (ready < 0) return;
    if (ready == 0) {
        // The OS no longer times the attempt out for us.
        if (now() - m_nConnectStart >= m_intervals.timeoutMs) connectFailed();
        return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the
    // outcome.
    if (getsockopt(m_oSocket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return connectFailed();
    onConnected();
}

void GameConnection::onConnected() {
    engine::Log::info("connect " + endpoint(m_oContext) + " success");
    // Both times start at now; left over from an earlier connection, they could make the first
    // checkConnection time out at once.
    const std::uint64_t time = now();
    m_oContext.LastPingTime(time);
    m_oContext.LastPingBackTime(time);
    m_oContext.Status(ConnectionStatus::eConnected);
    post(NetworkEvent::Connected);
}

void GameConnection::connectFailed() {
    engine::Log::info("connect " + endpoint(m_oContext) + " failure");
    Disconnect(false);
}

// Reads until the socket is empty, at most MAX_RECVS_PER_PASS times.
bool GameConnection::recvPackets() {
    // The cap gives sending and the ping check their turn even when data keeps pouring in.
    for (int i = 0; i < MAX_RECVS_PER_PASS; ++i) {
        const ssize_t count = recv(m_oSocket, m_arrReceiveBuffer.data(), MAX_RECV_COUNT, 0);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno == EINTR) continue;
            throw std::runtime_error(std::strerror(errno));
        }
        // Zero bytes means the peer closed its side. A false from dispatchPackets means an unknown
        // frame type, whose length cannot be known, so the stream cannot be followed any further.
        if (count == 0 || !dispatchPackets(std::span(m_arrReceiveBuffer).first(count))) {
            Disconnect(false);
            return false;
        }
        // A read that did not fill the buffer has most likely emptied the socket, which saves a
        // further call; anything left wakes the next poll.
        if (count < MAX_RECV_COUNT) return true;
    }
    return true;
}

// A handler returns false when its frame is incomplete, and the cursor goes back to the type byte.
// If a Lua packet announces 100 bytes and 40 are there, type, random byte and length are read
// again once more data arrives.
bool GameConnection::dispatchPackets(std::span<const std::uint8_t> received) {
    m_oReaderBuffer.Shrink();
    if (!received.empty()) m_oReaderBuffer.WriteBytes(received);
    while (m_oReaderBuffer.UnReadCount() >= 2) {
        const int start = m_oReaderBuffer.ReadPosition();
        const std::uint8_t type = m_oReaderBuffer.ReadByte();
        if (type >= m_arrGate2CltHandlers.size()) return false;
        if (!(this->*m_arrGate2CltHandlers[type])()) {
            m_oReaderBuffer.SetReadPosition(start);
            break;
        }
    }
    return true;
}

bool GameConnection::handlePingback() {
    if (m_oReaderBuffer.UnReadCount() < 8) return false;
    const std::uint64_t sent = m_oReaderBuffer.ReadULong();
    // This is the time the answered ping was sent, not when the answer came, so the timeout counts
    // from the sending. Sent at 1000 and back at 1080, the delay is (1080 - 1000) / 2 = 40 ms.
    m_oContext.LastPingBackTime(sent);
    TimeManager::Instance().PingDelay = static_cast<std::uint32_t>((now() - sent) / 2);
    return true;
}

bool GameConnection::handleInitKey() {
    constexpr int size = ProtocolSettings::KEY_BLOCK_SIZE;
    if (m_oReaderBuffer.UnReadCount() < size) return false;
    std::vector<std::uint8_t> block = m_oReaderBuffer.ReadBytes(size);
    // Both steps are applied before any byte is used, wrapping at 256. The two adjusted bytes are
    // themselves indices into the block: if they point at 0x34 (low) and 0x12 (high), the key is
    // 0x1234.
    block[m_settings.keyLowIndexPos] += m_settings.keyIndexStep;
    block[m_settings.keyHighIndexPos] += m_settings.keyIndexStep;
    const std::uint8_t low = block[m_settings.keyLowIndexPos];
    const std::uint8_t high = block[m_settings.keyHighIndexPos];
    // The throw reaches run, which drops the connection.
    if (low >= size || high >= size) throw std::out_of_range("key block index outside the block");
    m_oContext.PacketKey(static_cast<std::uint16_t>(block[high] << 8 | block[low]));
    engine::Log::info("packet key set");
    post(NetworkEvent::InitKey);
    return true;
}

bool GameConnection::handleServerStatus() {
    return true;
}

bool GameConnection::handleLuaPacket() {
    return handleBinaryPacket(Gate2CltProtocol::eLuaPacket);
}

bool GameConnection::handleRawPacket() {
    return handleBinaryPacket(Gate2CltProtocol::eRawPacket);
}

bool GameConnection::handleBinaryPacket(Gate2CltProtocol type) {
    // One random byte and a 16-bit length come before the payload; the type byte is already
    // consumed.
    if (m_oReaderBuffer.UnReadCount() < 3) return false;
    const std::uint8_t random = m_oReaderBuffer.ReadByte();
    const std::uint16_t length = m_oReaderBuffer.ReadUShort();
    if (m_oReaderBuffer.UnReadCount() < length) return false;
    std::vector<std::uint8_t> payload = m_oReaderBuffer.ReadBytes(length);
    m_oDecryptor.DecryptGatePacket(payload, m_oDecryptor.DecrpytGateKey(random, length));
    NetworkManager::AddNetEvent(m_oContext.ConnId(), NetworkEvent::RecvData, type,
                                std::move(payload));
    return true;
}

void GameConnection::checkConnection() {
    const std::uint64_t time = now();
    if (time - m_oContext.LastPingBackTime() >= m_intervals.timeoutMs) {
        engine::Log::info("ConnectionTimeOut");
        Disconnect(false);
        return;
    }
    if (time - m_oContext.LastPingTime() < m_intervals.pingMs) return;
    // Recorded when queued, so pings keep their interval whether or not an answer has come.
    m_oContext.LastPingTime(time);
    sendPing(time);
}

void GameConnection::sendPing(std::uint64_t time) {
    m_oPingBuffer.Reset();
    m_oPingBuffer.WriteByte(static_cast<std::uint8_t>(Clt2GateProtocol::ePing));
    m_oPingBuffer.WriteULong(time);
    sendData(m_oPingBuffer.Bytes().first(m_oPingBuffer.WritePosition()));
}

// The cipher works on the caller's own storage, so the buffer's contents should not be relied on
// afterwards. The frame is type (1 byte), masked index (4), check (2), size (2), then the payload:
// 10 bytes of payload make a frame of 19.
void GameConnection::SendMessage(ByteBuffer& buffer, Clt2GateProtocol type) {
    if (m_oContext.Status() != ConnectionStatus::eConnected) return;
    const int size = buffer.WritePosition();
    // The frame carries the size in 16 bits; a longer payload would desynchronise the stream.
    if (size > MAX_RECV_COUNT) {
        engine::Log::error("SendMessage refused: payload of " + std::to_string(size) +
                           " bytes exceeds " + std::to_string(MAX_RECV_COUNT));
        return;
    }
    std::span<std::uint8_t> payload = buffer.Bytes().first(size);
    const std::uint16_t key = m_oContext.PacketKey();
    const std::uint32_t index = m_oEncryptor.GetPacketIndex();
    // Taken before EncryptClientPacket, so the check covers the plain payload.
    const std::uint16_t check = m_oEncryptor.CalcPacketDataVerify(payload, key);
    m_oEncryptor.EncryptClientPacket(payload, index);
    std::unique_ptr<ByteBuffer> frame = ByteBufferPool::Get();
    frame->WriteByte(static_cast<std::uint8_t>(type));
    frame->WriteUInt(m_oEncryptor.EncrpytPacketIndex(index, key, size));
    frame->WriteUShort(check);
    frame->WriteUShort(static_cast<std::uint16_t>(size));
    frame->WriteBytes(payload);
    sendData(frame->Bytes().first(frame->WritePosition()));
    ByteBufferPool::Put(std::move(frame));
}

// Only queues the bytes; a size of zero or less, or one past the end, means up to the end. The
// lock is needed because both callers of SendMessage and the network thread's pings append here.
void GameConnection::sendData(std::span<const std::uint8_t> array, int offset, int size) {
    const int available = static_cast<int>(array.size()) - offset;
    if (size <= 0 || size > available) size = available;
    if (size <= 0) return;
    std::lock_guard lock(m_oWriteLock);
    const int queued = m_nWriteOffset;
    const std::size_t needed = static_cast<std::size_t>(queued) + size;
    // With 100 bytes queued and 50 new in a buffer of 120, the new size is 300; resize keeps the
    // queued bytes.
    if (needed > m_arrWriteBuffer.size()) m_arrWriteBuffer.resize(needed * 2);
    std::memcpy(m_arrWriteBuffer.data() + queued, array.data() + offset, size);
    m_nWriteOffset = queued + size;
    wake();
}

void GameConnection::sendPackets() {
    if (m_nWriteOffset == 0) return;
    std::lock_guard lock(m_oWriteLock);
    const int queued = m_nWriteOffset;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which would
    // end the process by default.
    const ssize_t sent = send(m_oSocket, m_arrWriteBuffer.data(), queued, MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        throw std::runtime_error(std::strerror(errno));
    // The socket may take only a part: of 100 queued bytes with 60 sent, 40 move to the front for
    // the next pass. A full socket counts as 0 sent, so everything stays in order.
    const int done = sent < 0 ? 0 : static_cast<int>(sent);
    std::memmove(m_arrWriteBuffer.data(), m_arrWriteBuffer.data() + done, queued - done);
    m_nWriteOffset = queued - done;
}

// May run inside a pass that already holds the socket lock, hence the recursive mutex. The
// previous status picks the event: an attempt under way reports ConnectFailure, an open connection
// reports Disconnect only when initiaite is false, and a closed one reports DisconnectCall.
void GameConnection::Disconnect(bool initiaite) {
    std::lock_guard lock(m_oSocketLock);
    engine::Log::info("Disconnect");
    const ConnectionStatus previous = m_oContext.Status();
    m_oContext.Reconnect(!initiaite);
    m_oContext.Status(ConnectionStatus::eDisconnected);
    closeSocket(previous);
    switch (previous) {
        case ConnectionStatus::eConnecting:
            post(NetworkEvent::ConnectFailure);
            break;
        case ConnectionStatus::eConnected:
            if (!initiaite) post(NetworkEvent::Disconnect);
            break;
        case ConnectionStatus::eDisconnected:
            post(NetworkEvent::DisconnectCall);
            break;
    }
}

void GameConnection::closeSocket(ConnectionStatus previous) {
    if (m_oSocket < 0) return;
    // Only an open connection has anything to shut down. Setting the socket to -1 afterwards makes
    // a second call harmless, as the number may soon belong to another descriptor.
    if (previous == ConnectionStatus::eConnected && shutdown(m_oSocket, SHUT_RDWR) != 0)
        warnCaught(std::strerror(errno));
    close(m_oSocket);
    m_oSocket = -1;
}

// Status events have no payload, so the packet type is just a filler; the connection id tells
// which attempt they belong to.
void GameConnection::post(NetworkEvent ev) {
    NetworkManager::AddNetEvent(m_oContext.ConnId(), ev, Gate2CltProtocol::eRawPacket, {});
}

void GameConnection::warnCaught(const char* what) const {
    engine::Log::warning(std::string("catch exception->") + what +
                         ", current status:" + statusName(m_oContext.Status()));
}

std::uint64_t GameConnection::now() {
    return static_cast<std::uint64_t>(TimeManager::Instance().NowUtcTimeMS());
}
