/*
 * Runs a loopback gateway on a thread of its own, which does the socket work once it has started.
 * Other threads only leave requests under lock_: frames in outgoing_, a drop, a wanted admission.
 * Each pass of the loop applies the admission first, then accepts a client if there is none, and
 * otherwise sends the queued frames and reads at most one incoming frame. Handlers run on that
 * thread with lock_ released, so they can queue answers, which leave on the next pass.
 */
#include "peers/GamePeer.h"

#include <chrono>
#include <utility>

#include "net/Gate2CltProtocol.h"

namespace peers {

namespace {

// A frame that does not come within this time after its first byte is a broken client.
constexpr int kFrameWaitMs = 2000;

}  // namespace

PacketBody& PacketBody::put(std::uint64_t value, int count) {
    // The low byte goes first: 0x3A5C with count 2 gives 5C 3A. Signed values arrive
    // sign-extended, so -1 in 4 bytes gives FF FF FF FF.
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

PacketBody& PacketBody::text(const std::string& s) {
    // The prefix counts bytes, not characters, and has 16 bits, so a text must stay within 65535
    // bytes.
    u16(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
}

GamePeer::GamePeer(Handler onPacket, ConnectedHandler onConnected, std::uint16_t key)
    : onPacket_(std::move(onPacket)), onConnected_(std::move(onConnected)), key_(key) {
    if (gateway_.ok()) thread_ = std::thread([this] { run(); });
}

GamePeer::~GamePeer() {
    // The loop checks stop_ once per pass, so the join waits for the current pass to end. It must
    // come before the members that the thread uses are destroyed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void GamePeer::sendRaw(std::uint16_t id, const PacketBody& body) {
    queue(Gate2CltProtocol::eRawPacket, id, body);
}

void GamePeer::sendScript(std::uint16_t id, const PacketBody& body) {
    queue(Gate2CltProtocol::eLuaPacket, id, body);
}

void GamePeer::queue(Gate2CltProtocol type, std::uint16_t id, const PacketBody& body) {
    // The id leads the payload, low byte first, the layout that readOne takes apart: 0x0103
    // becomes 03 01.
    Bytes plain{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    plain.insert(plain.end(), body.bytes().begin(), body.bytes().end());
    std::lock_guard guard(lock_);
    outgoing_.push_back(nettest::TestGateway::dataFrame(type, plain));
}

void GamePeer::dropClient() {
    std::lock_guard guard(lock_);
    dropRequested_ = true;
}

bool GamePeer::admit(Admission how) {
    std::unique_lock guard(lock_);
    wanted_ = how;
    admitted_.wait_for(guard, std::chrono::seconds(5),
                       [&] { return admission_ == how || admissionFailed_; });
    return admission_ == how && !admissionFailed_;
}

std::vector<GamePeer::Packet> GamePeer::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

void GamePeer::run() {
    while (!stop_) {
        applyAdmission();
        if (!gateway_.hasClient()) {
            if (admission_ != Admission::Open) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (!gateway_.accept(20)) continue;
            {
                // What was queued for an earlier connection is not this one's.
                std::lock_guard guard(lock_);
                outgoing_.clear();
                dropRequested_ = false;
            }
            // The key block is the connection's first output: whatever onConnected_ or another
            // thread queues now waits for flush on the next pass.
            gateway_.sendKey(key_);
            const int connection = ++connections_;
            if (onConnected_) onConnected_(*this, connection);
            continue;
        }
        flush();
        if (gateway_.hasClient() && gateway_.readable(10)) readOne();
    }
}

void GamePeer::applyAdmission() {
    Admission how;
    {
        std::lock_guard guard(lock_);
        how = wanted_;
    }
    if (how == admission_) return;
    bool ok = true;
    // The old state is left before the new one is entered, so going from Refuse to Silent listens
    // again before the connects are held.
    if (admission_ == Admission::Refuse) ok = gateway_.listenAgain();
    if (admission_ == Admission::Silent) gateway_.releaseConnects();
    if (how == Admission::Refuse) gateway_.stopListening();
    if (how == Admission::Silent) ok = ok && gateway_.holdConnects();
    {
        std::lock_guard guard(lock_);
        // Both values change under the lock that admit waits with, so the wake-up cannot slip in
        // between its check and its wait. admission_ moves on even after a failure, which keeps
        // the loop from retrying on each pass.
        admissionFailed_ = !ok;
        admission_ = how;
    }
    admitted_.notify_all();
}

void GamePeer::flush() {
    std::vector<Bytes> frames;
    bool drop = false;
    {
        std::lock_guard guard(lock_);
        frames.swap(outgoing_);
        drop = std::exchange(dropRequested_, false);
    }
    // A drop also discards the frames just taken from the queue.
    if (drop) {
        gateway_.closeClient();
        return;
    }
    for (const Bytes& frame : frames) gateway_.send(frame);
}

void GamePeer::readOne() {
    auto frame = gateway_.readFrame(kFrameWaitMs);
    if (!frame) {
        gateway_.closeClient();
        return;
    }
    if (frame->type == Clt2GateProtocol::ePing) {
        gateway_.send(nettest::TestGateway::pongFrame(frame->pingTime));
        return;
    }
    // A payload under two bytes is still passed on, with id 0 and an empty body.
    Packet packet{frame->type, 0, {}, frame->checkOk, connections_};
    if (frame->payload.size() >= 2) {
        packet.id = static_cast<std::uint16_t>(frame->payload[0] | frame->payload[1] << 8);
        packet.body.assign(frame->payload.begin() + 2, frame->payload.end());
    }
    {
        std::lock_guard guard(lock_);
        received_.push_back(packet);
    }
    if (onPacket_) onPacket_(*this, packet);
}

}  // namespace peers
