/*
 * Times the two halves of receiving without any socket: cutting a byte stream into packets, and
 * handing queued packets to a handler. The first feeds prepared receives to a connection, and the
 * second fills the network manager's queue directly and drains it. Both work on global network
 * state, which is reset so that one pass or benchmark doesn't weigh on the next.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#define ALLOCATION_COUNTER_SHARED
#include "bench/AllocationCounter.h"
#include "engine/core/Delegate.h"
#include "net/GameConnection.h"
#include "net/MessageDispatcher.h"
#include "net/NetworkManager.h"
#include "net/PacketEncryptor.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends a four-byte header of type, random byte and size, low byte first, then the payload. The
// payload is scrambled by running the decrypt routine over plain bytes, with a key made from the
// same random byte and size.
void appendFrame(Bytes& out, Gate2CltProtocol type, std::uint16_t size, std::uint8_t random) {
    PacketEncryptor encryptor;
    Bytes payload(size);
    for (std::uint16_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    encryptor.DecryptGatePacket(payload, encryptor.DecrpytGateKey(random, size));
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(random);
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

// About 4 MB of data frames from 8 to 4,000 bytes, with pongs and server codes between them,
// cut into receives of the socket's size.
std::vector<Bytes> mixedReceives() {
    Bytes stream;
    // A fixed seed gives the same stream on every run, so results can be compared.
    std::uint32_t seed = 12345;
    while (stream.size() < 4u << 20) {
        seed = seed * 1103515245u + 12345u;
        // The remainder is 0 to 3999, so the sizes run from 8 to 4007.
        const auto size = static_cast<std::uint16_t>(8 + (seed >> 8) % 4000);
        // Multiplier and increment are both odd, so the low bit flips at each step and the two
        // packet types alternate, starting with eLuaPacket.
        appendFrame(stream, seed & 1 ? Gate2CltProtocol::eRawPacket : Gate2CltProtocol::eLuaPacket,
                    size, static_cast<std::uint8_t>(seed >> 24));
        // These two kinds of message go in as they are, nine bytes or one, without the header that
        // appendFrame writes.
        if (seed % 5 == 0) stream.insert(stream.end(), {0, 1, 2, 3, 4, 5, 6, 7, 8});
        if (seed % 7 == 0) stream.push_back(2);
    }
    std::vector<Bytes> receives;
    // The cuts ignore frame borders, so a frame can begin in one receive and end in a later one.
    // The last receive ends on a whole message, and a new pass over the list starts cleanly.
    for (std::size_t at = 0; at < stream.size(); at += GameConnection::MAX_RECV_COUNT) {
        const std::size_t end = std::min(stream.size(), at + GameConnection::MAX_RECV_COUNT);
        receives.emplace_back(stream.begin() + at, stream.begin() + end);
    }
    return receives;
}

void BM_DispatchPackets4MB(benchmark::State& state) {
    const std::vector<Bytes> receives = mixedReceives();
    std::size_t bytes = 0;
    for (const Bytes& r : receives) bytes += r.size();
    GameConnection connection;
    for (auto _ : state) {
        for (const Bytes& r : receives) benchmark::DoNotOptimize(connection.dispatchPackets(r));
        state.PauseTiming();
        // Drops what the pass left in the network manager, outside the timing, so that it can't
        // pile up over the iterations.
        NetworkManager::reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DispatchPackets4MB)->Unit(benchmark::kMillisecond);

void trivialHandler(ByteBuffer& body) {
    benchmark::DoNotOptimize(body.ReadPosition());
}

// 1,000 raw packets drained with one handler; the budget clock stands still so that the whole
// batch goes in one drain.
void BM_Drain1000Events(benchmark::State& state) {
    NetworkManager::reset();
    NetworkManager::setClock([] { return std::chrono::nanoseconds(0); });
    MessageDispatcher::reset();
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos,
                                       MessageDispatcher::MessageHandle(&trivialHandler));
    const std::uint32_t connId = GameConnection::Instance().GetConnId();
    const Bytes body{5, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            NetworkManager::AddNetEvent(connId, NetworkEvent::RecvData,
                                        Gate2CltProtocol::eRawPacket, body);
        // Read after the queue is filled, so only allocations made while draining are counted.
        const long before = allocations.load();
        state.ResumeTiming();
        NetworkManager::processEvents();
        // Assigned, not added up: the counter shows the last iteration's 1,000 packets, however
        // many iterations ran.
        allocs = allocations.load() - before;
    }
    state.counters["allocs_per_1000"] = static_cast<double>(allocs);
    MessageDispatcher::reset();
    NetworkManager::reset();
}
BENCHMARK(BM_Drain1000Events)->Unit(benchmark::kMicrosecond);

}  // namespace
