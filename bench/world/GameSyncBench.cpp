/*
 * Measures how fast the message dispatcher works through a burst of actor messages. The stream of
 * 30,000 packets, three per monster, is built once before the timing; each iteration loads them
 * one by one into a single reused buffer and dispatches them. Between iterations, with the timer
 * stopped, the world is emptied so that every pass meets the same starting state.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "net/MessageDispatcher.h"
#include "world/LogicCenter.h"

namespace {

constexpr int kActors = 10'000;

using Bytes = std::vector<std::uint8_t>;

// Each packet starts with its protocol id; callers append the body after it, where the order and
// width of the writes form the wire format.
ByteBuffer packet(Logic2CltProtocol id) {
    ByteBuffer buffer;
    buffer.WriteUShort(static_cast<std::uint16_t>(id));
    return buffer;
}

// Per monster: its description, its abilities (8 attributes) and its end of sync.
std::vector<Bytes> syncStream() {
    std::vector<Bytes> stream;
    for (std::int64_t id = 1; id <= kActors; ++id) {
        ByteBuffer desc = packet(Logic2CltProtocol::eActorDesc);
        desc.WriteLong(id);
        desc.WriteByte(AnKind::MONSTER);
        desc.WriteByte(0);
        desc.WriteUShort(30);
        desc.WriteUShort(250);
        desc.WriteUInt(1001);
        desc.WriteSByte(1);
        desc.WriteSByte(-1);
        desc.WriteByte(0);
        desc.WriteByte(2);
        ByteBuffer ability = packet(Logic2CltProtocol::eAbility);
        ability.WriteUShort(0);
        ability.WriteByte(0);
        ability.WriteLong(id);
        ability.WriteInt(500);
        ability.WriteByte(8);
        // Eight values, 0 to 700 in steps of 100, matching the count of 8 written just before.
        for (int i = 0; i < 8; ++i) ability.WriteInt(100 * i);
        ability.WriteInt(12345);
        ByteBuffer end = packet(Logic2CltProtocol::eSyncDataEnd);
        end.WriteLong(id);
        for (ByteBuffer* b : {&desc, &ability, &end}) {
            // Only the bytes up to the write position are copied, and the copies outlive the three
            // buffers, which end with this round.
            const auto bytes = b->Bytes().first(b->WritePosition());
            stream.emplace_back(bytes.begin(), bytes.end());
        }
    }
    return stream;
}

// Without this between passes, ids 1 to 10,000 would arrive again for actors added by the pass
// before.
void fresh() {
    ThingUtil::reset();
    QOR_FrameTimerManager::getInstance("default")->dispose();
}

void BM_SyncTriplesThroughTheDispatcher(benchmark::State& state) {
    engine::Log::setEcho(false);
    QOR_ConfigManager::getInstance().putTable("common_cfg", {{"base_speed", {{"value", 100}}}});
    PlayerData::getInstance().data(std::make_shared<RoleData>());
    MessageDispatcher::reset();
    LogicCenter::reset();
    LogicCenter::Instance().Init();
    const std::vector<Bytes> stream = syncStream();
    ByteBuffer buffer;
    for (auto _ : state) {
        for (const Bytes& bytes : stream) {
            buffer.Reset(bytes);
            MessageDispatcher::Dispatch(1, Gate2CltProtocol::eRawPacket, buffer);
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(ThingUtil::instance().delayAddList.size());
        fresh();
        state.ResumeTiming();
    }
    const double messages = static_cast<double>(stream.size());
    // Google Benchmark divides the value by the time per iteration and then inverts it. A pass of
    // 30,000 messages in 15 ms gives 0.03 / 0.015 = 2, inverted 0.5 microseconds per message.
    state.counters["us_per_message"] =
        benchmark::Counter(messages * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    LogicCenter::reset();
    MessageDispatcher::reset();
    fresh();
    QOR_ConfigManager::reset();
    PlayerData::reset();
}
BENCHMARK(BM_SyncTriplesThroughTheDispatcher)->Unit(benchmark::kMillisecond);

}  // namespace
