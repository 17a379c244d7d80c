/*
 * Measures how fast battle commands are decoded and handed to a command handler. A stream of
 * packets is built up front from a repeating mix of commands, and the shared measuring template
 * replays it into one reused buffer while a counting handler sums fields of what arrives. One
 * benchmark calls the battle decoder directly, the other goes through the message dispatcher, so
 * their difference is the cost of dispatching. The handler and the dispatcher's registrations are
 * global state, which is set before a run and cleared after it.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/BattleCmdHandler.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/S2CBattleCMD.h"
#include "engine/core/Delegate.h"
#include "net/ByteBuffer.h"
#include "net/MessageDispatcher.h"

#include "bench/AllocationCounter.h"

namespace {

// The network component drains its queue within this much of each frame.
constexpr double kDrainBudgetSeconds = 0.005;

using H = BattleCmdHandler;

// Touches every record so that the decoding cannot be dropped.
class CountingHandler : public BattleCmdHandler {
  public:
    // Read once after the timed loop; the overrides only add to or subtract from it, so the
    // handler's own share of the time stays small.
    std::int64_t sum = 0;
    void onActorLaunchSkill(const LaunchSkill& c) override { sum += c.attackerId + c.dx; }
    void onAddBattleState(const BattleStateChange& c) override { sum += c.state; }
    void onRemoveBattleState(const BattleStateChange& c) override { sum -= c.state; }
    void onActorStruck(const Struck& c) override { sum += c.hp + (c.chain ? 1 : 0); }
    void onActorRecoverHp(const SyncHp& c) override { sum += c.hp; }
    void onSkillEffect(const SkillEffect& c) override { sum += c.dodged; }
    void onActorDied(const Die& c) override { sum += c.killerId; }
    void onBuffEventSync(const BuffEvent& c) override { sum += c.buffId; }
    void onActorRevived(const Revived& c) override { sum += static_cast<std::int64_t>(c.x); }
    void onActorLaunchTargetSkill(const LaunchTargetSkill& c) override { sum += c.targetId; }
    void onRecoverHP(const RecoverHp& c) override { sum += c.amount; }
    void onActorJumpTo(const JumpTo& c) override { sum += c.action; }
    void onActorRushTo(const RushTo& c) override { sum += c.dartType; }
};

// A battle as the server records it: strikes dominate, then launches, HP and effects.
const S2CBattleCMD kMix[] = {
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eLaunchSkill,
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eSyncHP,
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eSkillEffect,
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eBuffEvent,
    S2CBattleCMD::eLaunchTargetSkill,
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eRecoverHP,
    S2CBattleCMD::eAddBattleState,
    S2CBattleCMD::eStruck,
    S2CBattleCMD::eDie,
    S2CBattleCMD::eReviviscent,
    S2CBattleCMD::eRemoveBattleState,
    S2CBattleCMD::eJumpTo,
    S2CBattleCMD::eRushTo,
    S2CBattleCMD::eSkillError,
    S2CBattleCMD::eLaunchSkill,
};

// The fields of one command after its byte, with values that vary along the stream.
void writeFields(ByteBuffer& out, S2CBattleCMD cmd, int i) {
    // Ids run from 1000 to 1063 and then repeat, so i = 70 gives 1006.
    const std::int64_t id = 1000 + i % 64;
    switch (cmd) {
        case S2CBattleCMD::eLaunchSkill:
            out.WriteLong(id), out.WriteInt(1001), out.WriteByte(1), out.WriteUShort(3);
            // The remainder keeps the sign of its left side, so the second value runs from 0 down
            // to -299: i = 301 writes 1 and -1.
            out.WriteInt(i % 300), out.WriteInt(-i % 300);
            break;
        case S2CBattleCMD::eAddBattleState:
        case S2CBattleCMD::eRemoveBattleState:
            out.WriteLong(id), out.WriteByte(static_cast<std::uint8_t>(1 + i % 9));
            break;
        case S2CBattleCMD::eStruck:
            // The remainder is at most 4999, so this value stays between 1 and 5000 and never
            // reaches zero.
            out.WriteLong(id), out.WriteLong(id + 1), out.WriteInt(5000 - i % 5000);
            out.WriteInt(5000), out.WriteInt(i % 900), out.WriteByte(i % 5 == 0), out.WriteByte(0);
            // This byte says whether two more values follow, so it must use the same condition as
            // the next line. For i = 6 it is 1 and 1002 and 2 follow; for i = 2 it is 0 and the
            // command ends here.
            out.WriteByte(i % 3 == 0);
            if (i % 3 == 0) out.WriteUInt(1002), out.WriteUInt(i % 4);
            break;
        case S2CBattleCMD::eSyncHP:
            out.WriteLong(id), out.WriteLong(0), out.WriteInt(4000), out.WriteInt(5000);
            break;
        case S2CBattleCMD::eSkillEffect:
            out.WriteLong(id), out.WriteLong(id + 1), out.WriteByte(i % 2), out.WriteByte(0);
            break;
        case S2CBattleCMD::eDie:
            out.WriteLong(id), out.WriteLong(id + 1);
            break;
        case S2CBattleCMD::eBuffEvent:
            out.WriteLong(id), out.WriteUInt(7), out.WriteUInt(20 + i % 8);
            out.WriteByte(static_cast<std::uint8_t>(1 + i % 2)), out.WriteInt(30);
            break;
        case S2CBattleCMD::eReviviscent:
            out.WriteLong(id), out.WriteInt(1234), out.WriteInt(-250);
            break;
        case S2CBattleCMD::eLaunchTargetSkill:
            out.WriteLong(id), out.WriteInt(1001), out.WriteByte(2), out.WriteUShort(3);
            out.WriteLong(id + 1);
            break;
        case S2CBattleCMD::eRecoverHP:
            out.WriteLong(id), out.WriteInt(0), out.WriteInt(0), out.WriteInt(50), out.WriteInt(1);
            break;
        case S2CBattleCMD::eJumpTo:
            out.WriteLong(id), out.WriteInt(1234), out.WriteInt(500), out.WriteInt(20);
            out.WriteInt(15), out.WriteInt(25);
            break;
        case S2CBattleCMD::eRushTo:
            out.WriteLong(id), out.WriteInt(100), out.WriteInt(-100), out.WriteByte(1);
            break;
        // The mix also holds eSkillError, which lands here and is sent as its command byte alone.
        default:
            break;
    }
}

// Each packet as the dispatcher receives it: raw id 12, the 16-bit value, the command.
std::vector<std::vector<std::uint8_t>> recordedStream(int count) {
    std::vector<std::vector<std::uint8_t>> stream;
    // One buffer serves all packets: it is reset for each, and the bytes are cloned out before the
    // next one overwrites them.
    ByteBuffer packet;
    for (int i = 0; i < count; ++i) {
        // The mix has 20 entries, six of them strikes, and wraps around: i = 22 takes entry 2, a
        // strike. A stream of 1,000 commands thus holds 300 strikes.
        const S2CBattleCMD cmd = kMix[i % std::size(kMix)];
        packet.Reset();
        packet.WriteUShort(static_cast<std::uint16_t>(Logic2CltProtocol::eBattleCmd));
        packet.WriteUShort(0);
        packet.WriteByte(static_cast<std::uint8_t>(cmd));
        writeFields(packet, cmd, i);
        stream.push_back(packet.CloneBytes());
    }
    return stream;
}

// What the world's sync handler does with a battle packet.
void onBattlePacket(ByteBuffer& body) {
    // Steps over the 16-bit value so that the command byte is the next thing the decoder reads.
    body.ReadUShort();
    FightControl::OnBattleCmd(body);
}

using Clock = std::chrono::steady_clock;

// The time is the sum over all iterations, while the allocation count covers one pass of the
// stream. That is why the rate below divides by the total and the allocations by the commands of a
// single pass.
void report(benchmark::State& state, std::size_t commands, Clock::duration spent, long allocs) {
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(commands);
    state.SetItemsProcessed(static_cast<std::int64_t>(total));
    state.counters["commands_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    // How many commands one frame's drain budget holds at this rate.
    const double seconds = std::chrono::duration<double>(spent).count();
    // At two million commands per second, for example, the budget of 0.005 s holds 10,000
    // commands.
    state.counters["commands_per_5ms_budget"] = total / seconds * kDrainBudgetSeconds;
    state.counters["allocs_per_command"] =
        static_cast<double>(allocs) / static_cast<double>(commands);
}

// Feeds the recorded stream to `deliver` once per iteration, with a counting command handler.
template <typename Deliver>
void measureStream(benchmark::State& state, Deliver deliver) {
    // Built before the timed loop, so encoding the packets is not part of the result.
    const auto stream = recordedStream(static_cast<int>(state.range(0)));
    auto counting = std::make_unique<CountingHandler>();
    // Taken before the pointer is moved away, because the sum is still needed after the loop. It
    // may be used only while FightControl holds the handler, so the sum is read before the handler
    // is replaced at the end.
    CountingHandler& handler = *counting;
    FightControl::setBattleCmdHandler(std::move(counting));
    ByteBuffer buffer;
    // The longest packet is a strike with its two extra values: 4 bytes of header, 1 of command
    // and 39 of fields, 44 in all, so 64 covers the whole stream.
    buffer.EnsureSize(64);
    long allocs = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        const long before = allocations.load();
        const Clock::time_point start = Clock::now();
        for (const auto& packet : stream) {
            // The refill counts as part of the measured time and allocations, in both benchmarks
            // alike.
            buffer.Reset(packet);
            deliver(buffer);
        }
        spent += Clock::now() - start;
        // Overwritten by each pass, so what is reported comes from the last one and leaves out
        // allocations that only the first pass makes.
        allocs = allocations.load() - before;
    }
    benchmark::DoNotOptimize(handler.sum);
    report(state, stream.size(), spent, allocs);
    FightControl::setBattleCmdHandler(nullptr);
}

void BM_OnBattleCmd(benchmark::State& state) {
    measureStream(state, [](ByteBuffer& buffer) {
        // The packet starts with two 16-bit values, the id and the one after it, so the command
        // byte is at offset 4.
        buffer.SetReadPosition(4);
        FightControl::OnBattleCmd(buffer);
    });
}
BENCHMARK(BM_OnBattleCmd)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_BattlePacketsThroughTheDispatcher(benchmark::State& state) {
    // Clears earlier registrations, so the handler below is the one that this benchmark set up.
    // The same call at the end leaves nothing registered for the next benchmark.
    MessageDispatcher::reset();
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eBattleCmd,
                                       MessageDispatcher::MessageHandle(&onBattlePacket));
    measureStream(state, [](ByteBuffer& buffer) {
        MessageDispatcher::Dispatch(1, Gate2CltProtocol::eRawPacket, buffer);
    });
    MessageDispatcher::reset();
}
BENCHMARK(BM_BattlePacketsThroughTheDispatcher)->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace
