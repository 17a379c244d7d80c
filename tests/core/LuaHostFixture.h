/*
 * Provides a script host that tests start by hand, with its pack requests noted in a list.
 * Start-up goes from loadLuaScript through the arrival of the pack to repeated onDoingLua calls
 * until luaLoadedState is 7, and startWith does all of it. The scripts note what they run in a Lua
 * table, which trace reads back, so a test can check the order of work from the script side.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/LuaManager.h"
#include "core/LuaState.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/DataManager.h"
#include "engine/platform/Application.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"
#include "support/TestPackWriter.h"

// A scene with the object "Main", a data folder of the test's own and a script host whose pack
// requests are noted instead of sent.
class LuaHostTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes before the request hook and the listener are installed, so it cannot undo them.
        resetHost();
        engine::Application::setDataFolder(data.path());
        // The script machine is a component of this object, so it has to exist before start-up.
        engine::GameObject::create("Main");
        LuaManager::setPackRequest([this](const std::string& name, bool isPatch) {
            // Gives entries such as "pack plugin" and "patch plugin_kel".
            requests.push_back((isPatch ? "patch " : "pack ") + name);
        });
        MsgUtil::addEventListener("lua_init_done",
                                  MsgUtil::funcDelegate::bind(this, &LuaHostTest::onInitDone));
    }
    void TearDown() override {
        // The hook and the listener refer to this fixture, so they go before the rest is torn
        // down.
        resetHost();
        EngineTest::TearDown();
    }
    static void resetHost() {
        LuaManager::reset();
        LuaState::reset();
        MsgUtil::reset();
        GameConfigParams::reset();
        DataManager::reset();
        LoadManager::reset();
        QOR_FrameTimerManager::clear();
    }
    // Counted instead of flagged, because the event can fire more than once.
    void onInitDone(const std::any&) { ++initDone; }

    static LuaManager& host() { return LuaManager::instance(); }
    static void arrive(const TestPackWriter& writer) {
        const engine::Bytes pack = writer.pack();
        // The host gets a pointer to a local, valid until this call returns.
        host().packArrived(&pack);
    }
    static void steps(int count) {
        for (int i = 0; i < count; ++i) host().onDoingLua();
    }
    // Requests the pack, hands it over and steps until start-up is complete.
    void startWith(const TestPackWriter& writer) {
        // Stops on reaching state 7, one step before "lua_init_done" fires, so initDone is still 0
        // afterwards.
        host().loadLuaScript();
        arrive(writer);
        while (host().luaLoadedState != 7) host().onDoingLua();
    }
    // What the scripts noted, joined by '|'.
    static std::string trace() {
        // An empty file name calls the function without running a file first, so reading the trace
        // adds nothing to it.
        auto results = host().playLua("", "traceText");
        return results && !results->empty() ? results->front().asText() : "(no trace)";
    }
    void writeData(const std::string& name, const std::string& text) {
        const auto path = data / name;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Notes what runs; every file of the packs below uses it.
    static constexpr const char* kCore = R"lua(
trace = trace or {}
function note(s) trace[#trace + 1] = s end
function traceText() return table.concat(trace, "|") end
note("core run")
function core() note("core()") end
function preload() note("preload") end
function initData() note("initData") end
function initModule() note("initModule") end
function CS2LuaEvent(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
    note("event " .. table.concat(parts, ","))
end
function boom() error("script broke") end
ActorFunc = { GetConf = function(a, b) return a + b, "sum" end }
)lua";

    static std::string listed(const std::string& name) {
        // For "a" the file notes "a run" when it is executed and defines a(), which notes "a()".
        // It creates the trace table itself, because listed files can run before core does.
        return "trace = trace or {} trace[#trace + 1] = '" + name + " run' function " + name +
               "() trace[#trace + 1] = '" + name + "()' end";
    }

    testsupport::TempFolder data;
    std::vector<std::string> requests;
    int initDone = 0;
};
