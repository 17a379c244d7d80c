#include <gtest/gtest.h>

#include "engine/lua/LuaPump.h"
#include "engine/time/Time.h"
#include "support/LogCapture.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace {

using engine::Time;
using engine::Value;

class LuaPumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::reset();
        Time::useManualClock();
        Time::setMaximumDeltaTime(1.0);  // the frames below are longer than the default cap
        Time::beginFrame();              // the frames below start from this moment
        fixture.load("frame");
    }
    void TearDown() override { Time::reset(); }

    // One rendered frame of `seconds`: a fixed step, update, late update.
    void frame(engine::LuaPump& pump, double seconds) {
        Time::advanceManualClock(seconds);
        Time::beginFrame();
        pump.fixedUpdate();
        pump.update();
        pump.lateUpdate();
    }
    std::pair<std::string, std::int64_t> readLog() {
        auto r = *fixture.state->call("readLog");
        return {r[0].asText(), r[1].asInt()};
    }

    luatest::FixtureState fixture;
    LogCapture log;
};

TEST_F(LuaPumpTest, DrivesFrameEventsAndRoutinesInOrder) {
    engine::LuaPump pump(*fixture.state);
    fixture.state->call("startFrames");
    EXPECT_EQ(readLog().first, "routine start");

    frame(pump, 0.5);
    EXPECT_EQ(readLog().first, "fixed 0.02;update 0.5;routine next frame;late");
    // A broken listener is logged with its traceback; the others still ran.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("listener broke"), std::string::npos);
    EXPECT_NE(log.errors[0].find("frame.lua"), std::string::npos);

    frame(pump, 0.5);  // the routine's one-second wait is not over yet
    EXPECT_EQ(readLog().first, "fixed 0.02;update 0.5;late");
    frame(pump, 0.5);
    EXPECT_EQ(readLog().first, "fixed 0.02;update 0.5;routine after wait;late");
    frame(pump, 0.5);
    frame(pump, 0.5);  // the fifth update satisfies waitUntil
    auto [text, updates] = readLog();
    EXPECT_NE(text.find("routine done"), std::string::npos) << text;
    EXPECT_EQ(updates, 5);

    EXPECT_EQ(*fixture.state->call("stopCounter"), std::vector<Value>{true});
    frame(pump, 0.5);
    EXPECT_EQ(readLog(), std::make_pair(std::string("fixed 0.02;late"), std::int64_t{5}));
}

TEST_F(LuaPumpTest, DoesNothingOnceTheStateIsClosed) {
    engine::LuaPump pump(*fixture.state);
    fixture.state->call("startFrames");
    fixture.state->close();
    log.errors.clear();
    frame(pump, 0.5);
    frame(pump, 0.5);
    EXPECT_TRUE(log.errors.empty());
}

}  // namespace
