/*
 * Checks that scripts can reach the engine's clock, drawing and window-registry classes through
 * LuaBinder. Each test runs Lua code in a freshly bound state and compares the returned values,
 * and sometimes the C++ side, with what is expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/TimeManager.h"
#include "engine/lua/LuaState.h"
#include "resources/LoadManager.h"
#include "script/LuaBinder.h"
#include "support/EngineTestFixture.h"
#include "support/LogCapture.h"
#include "ui/QOR_ModuleConfig.h"

namespace {

// A script state bound the way the script host binds it.
class CoreScriptBindingTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        TimeManager::reset();
        QOR_ModuleConfig::reset();
        state = std::make_unique<engine::LuaState>();
        LuaBinder::Bind(state->binder());
    }
    void TearDown() override {
        // The script state goes first, while the singletons its bindings reach are still in place.
        state.reset();
        QOR_ModuleConfig::reset();
        LoadManager::reset();
        TimeManager::reset();
        EngineTest::TearDown();
    }
    std::vector<engine::Value> run(const std::string& code) { return state->doString(code); }

    std::unique_ptr<engine::LuaState> state;
};

TEST_F(CoreScriptBindingTest, TheClocksDatesTextsAndDrawingAreCallable) {
    TimeManager::Instance().PingDelay = 25;
    // The ping is read before it is overwritten, so 25 comes back as a result and 40 is found on
    // the C++ side: the property works in both directions. The # results are the lengths of the
    // returned point lists.
    const auto results = run(R"(
        local t = TimeManager.Instance
        local ping = t.PingDelay
        t.PingDelay = 40
        local eight = TimeManager.FromUnixTime(0)
        local local5 = t:FROM_UNIXMSTIME(5000)
        return ping, eight.Hour, TimeManager.FromDataTime(eight), t:UNIX_TIMESTAMP(local5),
            TimeManager.TIME_To_FormatString(eight, false, true, true, ":", false, false, false,
                false, "-"),
            t.serverDate.Year, t:GetCurrentDateTime().Year >= 2024,
            #TimeManager.DrawLine(engine.Vector3.New(0, 0, 0), 1, 0, 2),
            #TimeManager.DrawFan(engine.Vector3.New(0, 0, 0), 1, 0, 1),
            #TimeManager.DrawCircle(0, 0, 0, 1, 0.5), #t:DrawSkillArea()
    )");
    ASSERT_EQ(results.size(), 11u);
    EXPECT_EQ(results[0].asInt(), 25);
    EXPECT_EQ(TimeManager::Instance().PingDelay.load(), 40u);
    EXPECT_EQ(results[1].asInt(), 8) << "UTC+8";
    // The 8 o'clock date goes back to 0 seconds, so the two conversions undo each other.
    EXPECT_EQ(results[2].asInt(), 0);
    EXPECT_EQ(results[3].asInt(), 5);
    EXPECT_EQ(results[4].asText(), "08:00");
    EXPECT_EQ(results[5].asInt(), 1) << "the zero date before the server's time";
    EXPECT_TRUE(results[6].asBool());
    EXPECT_EQ(results[7].asInt(), 2);
    EXPECT_EQ(results[8].asInt(), 7);
    EXPECT_EQ(results[9].asInt(), 8);
    EXPECT_EQ(results[10].asInt(), 2);
}

TEST_F(CoreScriptBindingTest, TheWindowRegistrysCloseCounterReleasesTheCacheFromAScript) {
    struct Case {
        int count;
        int after;
        bool released;
    };
    // 14 is just below the limit and stays; 15 reaches it, resets the counter and releases the
    // cache. 40 shows that the limit is a minimum, not an exact match.
    for (const Case& c : {Case{14, 14, false}, Case{15, 0, true}, Case{40, 0, true}}) {
        SCOPED_TRACE(c.count);
        // Made anew for each case, so a release logged by an earlier one is not counted again.
        LogCapture log;
        const auto results =
            run("local m = require('QOR_ModuleConfig').getInstance()\n"
                "m.closeCount = " +
                std::to_string(c.count) +
                "\n"
                "m:removeModule('BAG_WINDOW')\n"
                "return m.closeCount");
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].asInt(), c.after);
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "clearResource") > 0, c.released);
    }
}

}  // namespace
