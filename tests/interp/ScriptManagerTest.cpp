/*
 * Exercises the shared script host in its default state and after a replacement is installed.
 * Tests reach it through one static instance, so each teardown installs null, and the next
 * Instance() call then makes a fresh host with an empty action list.
 */
#include "interp/host/ScriptManager.h"

#include <gtest/gtest.h>

class ScriptManagerTest : public ::testing::Test {
  protected:
    void TearDown() override { ScriptManager::Install(nullptr); }
};

TEST_F(ScriptManagerTest, WithoutAnAssemblyEveryCallInPointAnswersThatNothingWasHandled) {
    ScriptManager& host = ScriptManager::Instance();
    EXPECT_EQ(&host, &ScriptManager::Instance());
    EXPECT_FALSE(host.Inited());
    EXPECT_TRUE(host.m_netActionList.empty());
    EXPECT_FALSE(host.HackSdkFunction("HackLogin"));
    EXPECT_FALSE(host.HackSdkFunction("HackAuthLogin"));
    EXPECT_EQ(host.CallForLua("HotFix.MyClass", "Anything", "x"), "");
    EXPECT_EQ(host.CallForLua("", "", ""), "");
    host.RegisterLuaWrap(nullptr);
    host.RegisterNetHandler();
    host.HackGameEventFunction("OnRelogin");
    host.HackGameEventFunction("OnEnterMain");
    EXPECT_FALSE(host.Inited());
    EXPECT_TRUE(host.m_netActionList.empty());
}

TEST_F(ScriptManagerTest, AnInstalledHostServesUntilDroppedThenAFreshOneIsMade) {
    struct Answering : ScriptManager {
        bool HackSdkFunction(const std::string&) override { return true; }
    };
    // This entry marks the first host. The empty list at the end shows that dropping the
    // replacement makes a new object and does not bring the earlier one back.
    ScriptManager::Instance().m_netActionList[7] = true;
    ScriptManager::Install(std::make_unique<Answering>());
    EXPECT_TRUE(ScriptManager::Instance().HackSdkFunction("PayFixed"));
    ScriptManager::Install(nullptr);
    EXPECT_FALSE(ScriptManager::Instance().HackSdkFunction("PayFixed"));
    EXPECT_TRUE(ScriptManager::Instance().m_netActionList.empty());
}
