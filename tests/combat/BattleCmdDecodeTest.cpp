/*
 * Feeds hand-written battle packets to FightControl::OnBattleCmd and compares the handler calls
 * that come out with expected text. The fixture installs a RecordingHandler that turns each call
 * into one line in calls, and receive wraps the bytes in a ByteBuffer that begins at the command
 * byte. The table kCommands serves twice: whole for the field order, and cut by one byte for the
 * length check. The captured log is the second witness: it stays empty for complete, ignored and
 * unknown commands and gains one line for a short one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CombatFixture.h"
#include "combat/battle/BattleCmdHandler.h"
#include "combat/battle/FightControl.h"
#include "net/NetTestSupport.h"

namespace {

using H = BattleCmdHandler;

// An absent chain becomes "none", which keeps it distinct from a chain whose fields are zero;
// skill 1001 with index 2 becomes "1001/2".
std::string chainText(const std::optional<H::Chain>& chain) {
    if (!chain) return "none";
    return std::to_string(chain->skillId) + "/" + std::to_string(chain->index);
}

// Writes every command it receives as one line of its fields.
class RecordingHandler : public BattleCmdHandler {
  public:
    explicit RecordingHandler(std::vector<std::string>& calls) : calls_(calls) {}

    void onActorLaunchSkill(const LaunchSkill& c) override {
        // The unary plus promotes a byte-wide field to int, so the stream prints digits instead of
        // a character.
        add() << "launch " << c.attackerId << " skill=" << c.skillId << " step=" << +c.step
              << " lv=" << c.level << " dx=" << c.dx << " dy=" << c.dy;
    }
    void onAddBattleState(const BattleStateChange& c) override {
        add() << "addState " << c.entityId << " state=" << +c.state;
    }
    void onRemoveBattleState(const BattleStateChange& c) override {
        add() << "removeState " << c.entityId << " state=" << +c.state;
    }
    void onActorStruck(const Struck& c) override {
        add() << "struck " << c.entityId << " by " << c.attackerId << " hp=" << c.hp << "/"
              << c.maxHp << " damage=" << c.damage << " crit=" << c.critical
              << " chain=" << chainText(c.chain);
    }
    void onActorRecoverHp(const SyncHp& c) override {
        // Command 6 arrives here, while command 15 arrives in onRecoverHP; the prefixes "syncHp"
        // and "recover" keep the two apart in the expected text.
        add() << "syncHp " << c.entityId << " hp=" << c.hp << "/" << c.maxHp;
    }
    void onSkillEffect(const SkillEffect& c) override {
        add() << "effect " << c.entityId << " by " << c.attackerId << " dodged=" << c.dodged
              << " chain=" << chainText(c.chain);
    }
    void onActorDied(const Die& c) override {
        add() << "die " << c.entityId << " by " << c.killerId;
    }
    void onBuffEventSync(const BuffEvent& c) override {
        add() << "buff " << c.entityId << " value=" << c.buffValue << " id=" << c.buffId
              << " op=" << +c.operation << " tick=" << c.lastTick;
    }
    void onActorRevived(const Revived& c) override {
        add() << "revive " << c.entityId << " at " << c.x << "," << c.y;
    }
    void onActorLaunchTargetSkill(const LaunchTargetSkill& c) override {
        add() << "launchTarget " << c.attackerId << " skill=" << c.skillId << " step=" << +c.step
              << " lv=" << c.level << " target=" << c.targetId;
    }
    void onRecoverHP(const RecoverHp& c) override {
        add() << "recover " << c.entityId << " amount=" << c.amount << " type=" << c.recoveryType;
    }
    void onActorJumpTo(const JumpTo& c) override {
        add() << "jump " << c.entityId << " to " << c.endX << "," << c.endY
              << " speed=" << c.jumpSpeed << " acc=" << c.jumpAcc << " action=" << c.action;
    }
    void onActorRushTo(const RushTo& c) override {
        add() << "rush " << c.entityId << " to " << c.endX << "," << c.endY
              << " dart=" << +c.dartType;
    }

  private:
    // The line is complete once the returned stream goes out of the full expression.
    class Line {
      public:
        explicit Line(std::vector<std::string>& calls) : calls_(calls) {}
        // Storing the text in the destructor makes one command one entry, however many fields were
        // streamed into it.
        ~Line() { calls_.push_back(text_.str()); }
        template <typename T>
        Line& operator<<(const T& value) {
            text_ << value;
            return *this;
        }

      private:
        std::vector<std::string>& calls_;
        std::ostringstream text_;
    };
    // The returned temporary is built in place and not copied, so one destructor runs and one line
    // is stored for each add().
    Line add() { return Line(calls_); }

    std::vector<std::string>& calls_;
};

// The hex begins with the command byte, followed by little-endian fields: "e9 03 00 00" is skill
// 1001 and "fb ff ff ff" is -5. Positions are in hundredths, so "d2 04 00 00" is 1234 and prints
// as 12.34.
struct Command {
    const char* hex;
    const char* call;
};

// One packet per server command, as the server writes it after the 16-bit value that the sync
// handler consumes; ids 7 and 9 are entities, -2 a killer id with every bit of the top set.
const Command kCommands[] = {
    {"01 07 00 00 00 00 00 00 00 e9 03 00 00 02 03 00 2c 01 00 00 fb ff ff ff",
     "launch 7 skill=1001 step=2 lv=3 dx=300 dy=-5"},
    {"02 07 00 00 00 00 00 00 00 01", "addState 7 state=1"},
    {"03 07 00 00 00 00 00 00 00 03", "removeState 7 state=3"},
    {"04 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 f4 01 00 00 e8 03 00 00 78 00 00 00 01 "
     "ff 00",
     "struck 7 by 9 hp=500/1000 damage=120 crit=1 chain=none"},
    {"04 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 f4 01 00 00 e8 03 00 00 78 00 00 00 00 "
     "00 01 e9 03 00 00 02 00 00 00",
     "struck 7 by 9 hp=500/1000 damage=120 crit=0 chain=1001/2"},
    {"06 07 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff 20 03 00 00 e8 03 00 00",
     "syncHp 7 hp=800/1000"},
    {"07 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 01 00",
     "effect 7 by 9 dodged=1 chain=none"},
    {"07 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 00 01 e9 03 00 00 05 00 00 00",
     "effect 7 by 9 dodged=0 chain=1001/5"},
    {"08 07 00 00 00 00 00 00 00 fe ff ff ff ff ff ff ff", "die 7 by -2"},
    {"09 07 00 00 00 00 00 00 00 ef be ad de 0c 00 00 00 01 1e 00 00 00",
     "buff 7 value=3735928559 id=12 op=1 tick=30"},
    {"09 07 00 00 00 00 00 00 00 00 00 00 00 0c 00 00 00 03 1e 00 00 00",
     "buff 7 value=0 id=12 op=3 tick=30"},
    {"0a 07 00 00 00 00 00 00 00 d2 04 00 00 06 ff ff ff", "revive 7 at 12.34,-2.5"},
    {"0c 09 00 00 00 00 00 00 00 e9 03 00 00 01 02 00 07 00 00 00 00 00 00 00",
     "launchTarget 9 skill=1001 step=1 lv=2 target=7"},
    {"0f 07 00 00 00 00 00 00 00 ff ff ff ff ff ff ff ff 32 00 00 00 02 00 00 00",
     "recover 7 amount=50 type=2"},
    {"10 07 00 00 00 00 00 00 00 d2 04 00 00 f4 01 00 00 14 00 00 00 0f 00 00 00 19 00 00 00",
     "jump 7 to 12.34,5 speed=20 acc=15 action=25"},
    {"11 07 00 00 00 00 00 00 00 64 00 00 00 9c ff ff ff 01", "rush 7 to 1,-1 dart=1"},
};

class BattleCmdDecodeTest : public CombatFixture {
  protected:
    void SetUp() override {
        CombatFixture::SetUp();
        // FightControl takes ownership of the handler, which keeps a reference to calls; the
        // vector therefore has to outlive the last command handled.
        FightControl::setBattleCmdHandler(std::make_unique<RecordingHandler>(calls));
    }
    void receive(const nettest::Bytes& bytes) {
        ByteBuffer buffer(bytes);
        FightControl::OnBattleCmd(buffer);
    }

    std::vector<std::string> calls;
    LogCapture log;
};

TEST_F(BattleCmdDecodeTest, EveryCommandIsReadInFieldOrder) {
    for (const Command& command : kCommands) {
        // Clearing before each packet lets the comparison with a one-element list also prove that
        // the packet caused exactly one call.
        calls.clear();
        receive(nettest::hex(command.hex));
        EXPECT_EQ(calls, std::vector<std::string>{command.call}) << command.hex;
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(BattleCmdDecodeTest, BytesAfterTheFieldsAreLeftAlone) {
    // The command byte and two 64-bit ids make 17 bytes; the two appended ones must neither change
    // the call nor count as an error.
    nettest::Bytes bytes = nettest::hex("08 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00");
    bytes.insert(bytes.end(), {0xAA, 0xBB});
    receive(bytes);
    EXPECT_EQ(calls, std::vector<std::string>{"die 7 by 9"});
}

TEST_F(BattleCmdDecodeTest, IgnoredAndUnknownCommandsDoNothing) {
    // Together with the loop below, these are the command bytes that kCommands does not use, so
    // the two tests cover all 256 values. A newly handled command has to move from here into the
    // table.
    std::vector<int> ignored{0, 5, 11, 13, 14};
    for (int cmd = 18; cmd <= 255; ++cmd) ignored.push_back(cmd);
    for (int cmd : ignored) {
        // Forty bytes equal the longest packet in the table, a strike with a chain, so no command
        // is ignored merely for being short.
        nettest::Bytes bytes(40, 0x01);
        bytes[0] = static_cast<std::uint8_t>(cmd);
        receive(bytes);
    }
    // An empty packet has no command byte at all and is passed over without a log line.
    receive({});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(BattleCmdDecodeTest, ShortCommandsAreDroppedWithOneLogLine) {
    for (const Command& command : kCommands) {
        nettest::Bytes bytes = nettest::hex(command.hex);
        // Losing one byte always cuts into the last field, so a handler called before all fields
        // were read would show up in calls, which is not cleared in this loop.
        bytes.pop_back();
        log.lines.clear();
        receive(bytes);
        EXPECT_EQ(log.lines.size(), 1u) << command.hex;
    }
    EXPECT_TRUE(calls.empty());
    // The table ends with the rush, 0x11, hence 17 in the last line; adding a row after it changes
    // this expectation.
    EXPECT_EQ(log.lines.back(), "battle command 17 dropped, bytes missing: 1");
}

TEST_F(BattleCmdDecodeTest, AChainFlagWithoutItsChainIsShort) {
    // The flag promises a skill and an index, 8 bytes, but only 2 follow. The logged number is the
    // 6 bytes lacking for the whole chain, not the 2 lacking for the skill alone.
    receive(nettest::hex("07 07 00 00 00 00 00 00 00 09 00 00 00 00 00 00 00 00 01 e9 03"));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "battle command 7 dropped, bytes missing: 6");
}

}  // namespace
