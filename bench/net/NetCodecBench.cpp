/*
 * Times the packet codec in three parts, two of them beside a plain memcpy baseline: mixed reads
 * and writes on a byte buffer, checksum and encryption of a 64 KiB payload, and decoding a table
 * of records into Lua. Each baseline moves the same number of bytes as its counterpart, so the gap
 * between them is the codec's own cost. Buffers and inputs are prepared before the loops, which
 * reuse them.
 */
#include <benchmark/benchmark.h>

#include <luajit-2.1/lua.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/LuaRpcDeserialize.h"
#include "net/PacketEncryptor.h"

#include "bench/AllocationCounter.h"

namespace {

// Each step of the mix handles six values, so a pass makes 1000000 / 6 = 166666 steps, or 999996
// values in 4499982 bytes.
constexpr int kValues = 1'000'000;

// One step of the mix: byte, short, int, long, float, double (27 bytes).
void writeMix(ByteBuffer& buffer, int i) {
    // The casts keep only the low bits, so the byte repeats every 256 steps and the short every
    // 65536.
    buffer.WriteByte(static_cast<std::uint8_t>(i));
    buffer.WriteShort(static_cast<std::int16_t>(i));
    buffer.WriteInt(i);
    buffer.WriteLong(i);
    buffer.WriteFloat(static_cast<float>(i));
    buffer.WriteDouble(i);
}

double readMix(ByteBuffer& buffer) {
    return buffer.ReadByte() + buffer.ReadShort() + buffer.ReadInt() +
           static_cast<double>(buffer.ReadLong()) + buffer.ReadFloat() + buffer.ReadDouble();
}

// Copies through memcpy because the packed values fall on unaligned addresses. The pointer is
// taken by reference and moves past the value, so calls in a row write back to back.
template <typename T>
void put(std::uint8_t*& at, T value) {
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}

// The counterpart of put. The type can't be deduced from the arguments, so the caller names it,
// and it must match the type written at that place.
template <typename T>
T take(const std::uint8_t*& at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

void BM_ByteBufferMixedWriteRead(benchmark::State& state) {
    ByteBuffer buffer;
    // A long-lived buffer at its working size, as pooled frame buffers are.
    buffer.EnsureSize(kValues / 6 * 27);
    for (auto _ : state) {
        // Without this each pass would append to the one before and outgrow the size reserved
        // above.
        buffer.Reset();
        for (int i = 0; i < kValues / 6; ++i) writeMix(buffer, i);
        double sum = 0;
        for (int i = 0; i < kValues / 6; ++i) sum += readMix(buffer);
        benchmark::DoNotOptimize(sum);
    }
    // Multiplying back after the integer division counts the 999996 values really handled, not
    // 1000000.
    state.SetItemsProcessed(state.iterations() * (kValues / 6) * 6);
}
BENCHMARK(BM_ByteBufferMixedWriteRead)->Unit(benchmark::kMillisecond);

void BM_RawMemcpyMixedWriteRead(benchmark::State& state) {
    std::vector<std::uint8_t> storage(kValues / 6 * 27);
    for (auto _ : state) {
        std::uint8_t* out = storage.data();
        for (int i = 0; i < kValues / 6; ++i) {
            put(out, static_cast<std::uint8_t>(i));
            put(out, static_cast<std::int16_t>(i));
            put(out, i);
            put(out, static_cast<std::int64_t>(i));
            put(out, static_cast<float>(i));
            put(out, static_cast<double>(i));
        }
        // Makes the compiler treat the stored bytes as used, so it can't drop the writes or pass
        // their values straight to the reads.
        benchmark::ClobberMemory();
        const std::uint8_t* in = storage.data();
        double sum = 0;
        for (int i = 0; i < kValues / 6; ++i) {
            sum += take<std::uint8_t>(in) + take<std::int16_t>(in) + take<std::int32_t>(in) +
                   static_cast<double>(take<std::int64_t>(in)) + take<float>(in) + take<double>(in);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kValues / 6) * 6);
}
BENCHMARK(BM_RawMemcpyMixedWriteRead)->Unit(benchmark::kMillisecond);

void BM_EncryptAndCheck64K(benchmark::State& state) {
    const PacketEncryptor encryptor;
    std::vector<std::uint8_t> payload(64 * 1024);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 31);
    std::uint32_t index = 1;
    // Allocations are counted over one pass before the loop, so the figure doesn't depend on how
    // many iterations are run.
    const long before = allocations.load();
    benchmark::DoNotOptimize(encryptor.CalcPacketDataVerify(payload, 0x1234));
    encryptor.EncryptClientPacket(payload, index);
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    for (auto _ : state) {
        benchmark::DoNotOptimize(encryptor.CalcPacketDataVerify(payload, 0x1234));
        // The payload is encrypted in place, so each round works on the bytes the last one left,
        // with a new index each time.
        encryptor.EncryptClientPacket(payload, ++index);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(payload.size()));
}
BENCHMARK(BM_EncryptAndCheck64K);

// The floor for the benchmark above: one copy of the same 65536 bytes.
void BM_Memcpy64K(benchmark::State& state) {
    std::vector<std::uint8_t> from(64 * 1024, 7), to(64 * 1024);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(from.size()));
}
BENCHMARK(BM_Memcpy64K);

void BM_DecodeRecordTable1000(benchmark::State& state) {
    ByteBuffer wire;
    // The wire form is a two-byte count, then for each record a four-byte int, a length byte of 5
    // and the five letters: 2 + 1000 x 10 = 10002 bytes.
    wire.WriteUShort(1000);
    for (int i = 0; i < 1000; ++i) {
        wire.WriteInt(i);
        wire.WriteByte(5);
        wire.WriteBytes(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
    }
    const std::vector<std::uint8_t> bytes = wire.CloneBytes();
    lua_State* L = luaL_newstate();
    ByteBuffer buffer;
    for (auto _ : state) {
        // Decoding uses up the buffer, so each round loads the same bytes again.
        buffer.Reset(bytes);
        int tag = 0;
        if (LuaRpcDeserialize::DeserializePack(L, 'T', buffer, "T{is}", tag) != 0) {
            // After SkipWithError the loop has to be left by hand, and the Lua state is still
            // closed below.
            state.SkipWithError("decode failed");
            break;
        }
        // Takes the decoded values off the Lua stack, which would otherwise grow with each round,
        // and lets the collector free them.
        lua_settop(L, 0);
    }
    lua_close(L);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeRecordTable1000)->Unit(benchmark::kMicrosecond);

}  // namespace
