/*
 * Takes the script host through start-up, patches, calls by name, failures and disposal, and
 * checks where script files are looked up. Start-up is a row of states: a request goes out, the
 * pack arrives, and repeated onDoingLua calls then create the machine, run the listed files, run
 * core and preload, and run the files listed since. Many tests compare the trace left by the
 * scripts, so they pin the order of that work as well as its result. Packs and settings are static
 * and outlive a machine, which is why the fixture resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <luajit-2.1/lua.hpp>
#include "core/LuaHostFixture.h"

#include "core/LuaConst.h"
#include "engine/lua/LuaScriptError.h"
#include "engine/platform/Application.h"
#include "entities/records/ActorScript.h"
#include "net/LuaRpc.h"
#include "resources/LoadManager.h"
#include "support/LogCapture.h"
#include "ui/TipDialog.h"

namespace {

using Requests = std::vector<std::string>;

// Looks for a part of a line, since the log text around it can vary.
bool hasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(LuaHostTest, StartUpRunsTheListedFilesAroundPreloadWithProgress) {
    std::vector<int> progress;
    LuaManager::showProgress = [&](int value) { progress.push_back(value); };
    TestPackWriter pack;
    pack.add("core.lua", kCore);
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        pack.add(std::string(name) + ".lua", listed(name));
    // Listed before start-up, so these three run ahead of core.
    for (const char* name : {"a", "b", "c"}) host().addPreLoaded(name);

    host().loadLuaScript();
    EXPECT_EQ(host().luaLoadedState, 1);
    EXPECT_EQ(requests, Requests{"pack plugin"}) << "no patch without \"patchconfig\"";
    arrive(pack);
    EXPECT_EQ(host().luaLoadedState, 2);
    // One step creates the machine and the other three run a, b and c; the state is still 3 until
    // the next step finds nothing left.
    steps(4);
    EXPECT_EQ(host().luaLoadedState, 3) << "the machine, then three files";
    steps(1);
    EXPECT_EQ(host().luaLoadedState, 4);
    EXPECT_TRUE(host().luaList.empty());
    // The first of these starts the machine, the second runs core and preload.
    steps(2);
    EXPECT_EQ(host().luaLoadedState, 6);
    // Listed once preload is through, so these run after it: three steps for the files and one to
    // reach state 7.
    for (const char* name : {"d", "e", "f"}) host().addPreLoaded(name);
    steps(4);
    EXPECT_EQ(host().luaLoadedState, 7);
    EXPECT_EQ(initDone, 0);
    steps(3);
    EXPECT_EQ(initDone, 3) << "every step in the last state fires again";
    // The last three values match equal thirds of the way from 80 to 100 with the fraction
    // dropped: 86.67 reads 86 and 93.33 reads 93.
    EXPECT_EQ(progress, (std::vector<int>{70, 75, 80, 86, 93, 100}));
    EXPECT_EQ(trace(),
              "a run|a()|b run|b()|c run|c()|core run|core()|preload|d run|d()|e run|e()|f run|f()|"
              "initModule|initModule|initModule");
}

TEST_F(LuaHostTest, WithNoListedFilesTheSixthStepFiresInitDone) {
    host().loadLuaScript();
    arrive(TestPackWriter().add("core.lua", kCore));
    // With nothing listed, each step moves one state on, from 2 to 7.
    steps(5);
    EXPECT_EQ(host().luaLoadedState, 7);
    EXPECT_EQ(initDone, 0);
    steps(1);
    EXPECT_EQ(initDone, 1);
}

TEST_F(LuaHostTest, MachineHasTheModulesAndTheExports) {
    startWith(TestPackWriter().add("core.lua", kCore));
    engine::LuaState* state = host().State();
    ASSERT_TRUE(state);
    // The checks are joined by "and", so a single missing module or export makes the one result
    // false.
    auto results = state->doString(R"lua(
        local loaded = package.loaded
        return loaded.protobuf_c ~= nil and loaded.lpeg ~= nil and loaded.bit ~= nil
           and loaded.cjson ~= nil and loaded["cjson.safe"] ~= nil
           and require("cjson").encode({1}) == "[1]" and BitAnd(6, 3) == 2
           and type(GlobalExport.LoadCSV) == "function" and type(FrameEvent) == "table"
    )lua");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].asBool());
    EXPECT_TRUE(engine::GameObject::find("Main")->getComponent<LuaScriptMgr>());
}

TEST_F(LuaHostTest, TheMachinesOtherEntriesRunTheAppScriptAndRaiseErrors) {
    const std::string app = std::string(kCore) + R"lua(
app = {}
function app.run(self) note("run " .. tostring(self == app)) end
function app.createInstance(id, name, t) note("create " .. id .. " " .. name .. " " .. t[2]) end
)lua";
    // The core text and the app table go into one file, init.lua, in a pack written to disk so
    // that the loader can fetch it.
    writeData("plugin.bin",
              std::string(engine::asText(TestPackWriter().add("init.lua", app).pack())));
    LogCapture log;
    // The component is added by hand here, without the host's states, so its own entry points are
    // what runs.
    auto* mgr = engine::GameObject::find("Main")->addComponent<LuaScriptMgr>();
    // The second pack-completion road: through the loader, then the machine starts.
    LoadManager::getInstance().LoadMpt(
        "file://" + (data / "plugin.bin").string(),
        LoadRequest::DownCompleteDelegate::bind(mgr, &LuaScriptMgr::loadLuaConfigComplete), {}, {},
        {}, 2, true);
    // The load is finished in OnFrame, so it needs pumping; the count ends the loop if the
    // completion line does not appear.
    for (int i = 0; i < 200 && !hasLine(log.lines, "luaScriptMgr start"); ++i) {
        LoadManager::getInstance().waitForInFlight(10);
        LoadManager::getInstance().OnFrame();
    }
    ASSERT_TRUE(hasLine(log.lines, "luaScriptMgr start"));
    ASSERT_TRUE(LuaState::m_luafiles && LuaState::m_luafiles->contains("init.lua"));

    mgr->StartMain();
    // Lua counts from 1, so t[2] in the script is the second element, "b".
    mgr->CreateInstance(7, "bag", engine::Value(engine::Value::Array{"a", "b"}));
    auto noted = mgr->CallFunction("traceText", {});
    ASSERT_TRUE(noted && !noted->empty());
    EXPECT_EQ(noted->front().asText(), "core run|run true|create 7 bag b");

    lua_State* L = mgr->lua()->engine().native();
    // Registered as a plain C function, so a script can call it. It raises the text it is given,
    // or a default text without one, and pcall turns both into results.
    lua_register(L, "throwIt", &LuaScriptMgr::ThrowLuaException);
    auto caught = mgr->lua()->engine().doString(
        "local _, a = pcall(throwIt, 'boom') local _, b = pcall(throwIt) return a, b");
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0].asText(), "boom");
    EXPECT_EQ(caught[1].asText(), "Unknown Lua Error");

    host().addPreLoad();
    EXPECT_TRUE(host().luaList.empty());
    EXPECT_TRUE(host().createLuaTable().isNull());
}

TEST(LuaConstTest, FoldersFollowTheApplicationsFolders) {
    // This test has no fixture, so it sets the folders itself and resets them at the end.
    engine::Application::setDataFolder("/data");
    engine::Application::setStorageFolder("/store");
    EXPECT_EQ(LuaConst::luaDir(), "/data/GameAssets/Lua");
    EXPECT_EQ(LuaConst::luaResDir(), "/store/Android/Lua");
    EXPECT_TRUE(LuaConst::toluaDir().starts_with("/data/"));
    EXPECT_TRUE(LuaConst::zbsDir().starts_with(LuaConst::luaResDir() + "/"));
    EXPECT_TRUE(LuaConst::openLuaSocket);
    EXPECT_FALSE(LuaConst::openZbsDebugger || LuaConst::openLuaDebugger);
    engine::Application::reset();
}

TEST_F(LuaHostTest, NewMachineIsBoundAndStartingAttachesThePump) {
    host().loadLuaScript();
    arrive(TestPackWriter().add("core.lua", kCore));
    // Stops at state 4, where the machine exists and is bound but has not been started.
    steps(2);
    ASSERT_EQ(host().luaLoadedState, 4);
    engine::LuaState& state = *host().State();
    EXPECT_TRUE(
        state.doString("return GlobalVar ~= nil and UIInterface.instance ~= nil")[0].asBool());
    // The listener is added before the pump is attached, so frames count for nothing until the
    // next step, and then one tick each.
    state.doString("ticks = 0 FrameEvent.update:add(function() ticks = ticks + 1 end)");
    frames(2);
    EXPECT_EQ(state.doString("return ticks")[0].asInt(), 0) << "no pump before the start";
    steps(1);
    frames(3);
    EXPECT_EQ(state.doString("return ticks")[0].asInt(), 3);
}

TEST_F(LuaHostTest, PatchReplacesAndAddsFiles) {
    // Set before start-up, because the patch's name is made from it: "plugin_kel".
    GameConfigParams::setParam("patchconfig", "kel");
    host().loadLuaScript();
    // This core raises an error if it is run, so start-up gets through only with the patch's core
    // in its place.
    arrive(TestPackWriter().add("core.lua", "error('old core')").add("a.lua", listed("a")));
    EXPECT_EQ(host().luaLoadedState, 1) << "waits for the patch";
    LogCapture log;
    const engine::Bytes patch =
        TestPackWriter().add("core.lua", kCore).add("b.lua", listed("b")).pack();
    host().patchArrived(&patch);
    EXPECT_EQ(requests, (Requests{"pack plugin", "patch plugin_kel"}));
    EXPECT_TRUE(hasLine(log.lines, "替换配置:core.lua"));
    // A file the pack did not have is logged with the same words as one that was replaced.
    EXPECT_TRUE(hasLine(log.lines, "替换配置:b.lua"));
    EXPECT_EQ(host().luaLoadedState, 2);
    // One file comes from the pack and one from the patch, to show that both sets are in use.
    host().addPreLoaded("a");
    host().addPreLoaded("b");
    while (host().luaLoadedState != 7) host().onDoingLua();
    EXPECT_EQ(trace(), "a run|a()|b run|b()|core run|core()|preload");
}

TEST_F(LuaHostTest, PackThatDoesNotUnpackKeepsTheOldFiles) {
    const engine::Bytes good = TestPackWriter().add("core.lua", kCore).pack();
    // Files from an earlier load are put in place, so that there is something to keep when the
    // next pack fails.
    LuaState::OnLuaPackLoaded(&good, true, {});
    host().loadLuaScript();
    LogCapture log;
    const engine::Bytes broken = {1, 2, 3, 4, 5};
    host().packArrived(&broken);
    EXPECT_TRUE(hasLine(log.errors, "lua包解压失败"));
    // The error names the length of the data received, here the five bytes above.
    EXPECT_TRUE(hasLine(log.errors, "数据长度:5"));
    EXPECT_EQ(host().luaLoadedState, 2) << "start-up goes on";
    EXPECT_TRUE(LuaState::ReadFile("core"));
}

TEST_F(LuaHostTest, MissingPackIsAskedForAgainThenTheRetryButtonAsks) {
    host().loadLuaScript();
    LogCapture log;
    // No frame timer is pumped: before its running step the main scene pumps only the loader.
    for (int attempt = 1; attempt <= LuaManager::kPackAttempts; ++attempt) {
        EXPECT_EQ(requests.size(), static_cast<std::size_t>(attempt));
        // Each failure sends the next request at once, as long as attempts remain; the third
        // failure asks for the dialog instead.
        host().packFailed();
    }
    EXPECT_EQ(requests.size(), 3u) << "no fourth request without the player";
    EXPECT_TRUE(hasLine(log.errors, "load failed (attempt 3 of 3)"));
    // The dialog is seen here through the error logged with its bundle name.
    EXPECT_TRUE(hasLine(log.errors, TipDialog::kBundle)) << "the dialog was asked for";
    EXPECT_EQ(host().luaLoadedState, 1);
    // Does what the dialog's button does: the state is still 1, so a pack that arrives now is
    // taken up as usual.
    host().retryLuaPack();
    EXPECT_EQ(requests.size(), 4u);
    arrive(TestPackWriter().add("core.lua", kCore));
    EXPECT_EQ(host().luaLoadedState, 2);
}

TEST_F(LuaHostTest, MissingPatchStartsOnThePackAlone) {
    GameConfigParams::setParam("patchconfig", "kel");
    host().loadLuaScript();
    arrive(TestPackWriter().add("core.lua", kCore));
    LogCapture log;
    // The pack is already in and start-up was waiting for the patch alone, so the failure is
    // logged and the state moves on.
    host().patchFailed();
    EXPECT_TRUE(hasLine(log.errors, "lua补丁读取失败"));
    EXPECT_EQ(host().luaLoadedState, 2);
}

TEST_F(LuaHostTest, FailedStepIsTriedAgainOnTheNextCall) {
    host().loadLuaScript();
    // A pack without core.lua, so start-up gets as far as the step that runs it.
    arrive(TestPackWriter().add("other.lua", "x = 1"));
    steps(3);
    ASSERT_EQ(host().luaLoadedState, 5);
    try {
        host().onDoingLua();
        // Reached when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no core file";
    } catch (const engine::LuaScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("core.lua"), std::string::npos) << error.what();
    }
    // The state moves on after the work has succeeded, so a step that throws leaves it in place
    // and the next call does the same work again.
    EXPECT_EQ(host().luaLoadedState, 5);
    (*LuaState::m_luafiles)["core.lua"] = kCore;
    host().onDoingLua();
    EXPECT_EQ(host().luaLoadedState, 6);
}

TEST_F(LuaHostTest, EditorStartsFromTheDataFolder) {
    // In the editor the files are read from the data folder, so no pack is requested and start-up
    // goes straight to state 2.
    engine::Application::setEditor(true);
    writeData("GameAssets/Lua/core.lua", kCore);
    host().loadLuaScript();
    EXPECT_EQ(host().luaLoadedState, 2);
    EXPECT_TRUE(requests.empty());
    while (host().luaLoadedState != 7) host().onDoingLua();
    EXPECT_EQ(trace(), "core run|core()|preload");
}

TEST_F(LuaHostTest, CallsByName) {
    startWith(TestPackWriter().add("core.lua", kCore));
    // A dotted name is followed through its tables, and all the function's return values come
    // back: 2 + 3 = 5 and "sum".
    auto sum = host().playLua("", "ActorFunc.GetConf", {2, 3});
    ASSERT_TRUE(sum);
    ASSERT_EQ(sum->size(), 2u);
    EXPECT_EQ((*sum)[0].asInt(), 5);
    EXPECT_EQ((*sum)[1].asText(), "sum");
    // The records' configuration questions reach the same machine.
    const auto conf = ActorScript::GetConf({2, 3});
    ASSERT_TRUE(conf);
    EXPECT_EQ((*conf)[0].asInt(), 5);

    // A missing function gives an empty result and a log entry, while an error inside a script is
    // thrown to the caller, as the call to boom shows.
    EXPECT_FALSE(host().playLua("", "nope"));
    EXPECT_TRUE(logged("nope"));
    // The path already breaks off at its second part, and that too gives an empty result.
    EXPECT_FALSE(host().playLua("", "ActorFunc.Missing.Deeper"));
    try {
        host().playLua("", "boom");
        ADD_FAILURE() << "the script error must reach the caller";
    } catch (const engine::LuaScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("script broke"), std::string::npos);
    }

    // The event name comes first; text, whole and fractional numbers and booleans arrive in Lua as
    // their own kinds.
    MsgUtil::dispatchToLua({"HIT", 4, "x", 2.5, true});
    EXPECT_EQ(trace(), "core run|core()|preload|event HIT,4,x,2.5,true");
}

TEST_F(LuaHostTest, FileFunctionRunsOncePerMachine) {
    startWith(TestPackWriter().add("core.lua", kCore));
    // Naming a file runs it before the function is called, even though start-up has run core once,
    // so "core run" is noted a second time.
    host().playLua("core", "initData");
    EXPECT_EQ(trace(), "core run|core()|preload|core run|initData");
    // The machine is already up, so this does not begin a new start-up but calls into the running
    // scripts.
    host().loadLuaScript();
    EXPECT_EQ(trace(), "core run|core()|preload|core run|initData|core run|initData|initModule")
        << "a second request reruns core with initData, then initModule";
}

TEST_F(LuaHostTest, DisposeEndsTheMachineAndTheNextStartUpBeginsAgain) {
    const TestPackWriter pack = TestPackWriter().add("core.lua", kCore);
    startWith(pack);
    EXPECT_TRUE(LuaRpc::IsLuaLoaded());
    // The state and the machine go at once, but the component leaves the object with the next
    // frame, hence the frame before the last check.
    host().dispose();
    EXPECT_EQ(host().luaLoadedState, 0);
    EXPECT_FALSE(host().State());
    EXPECT_FALSE(LuaRpc::IsLuaLoaded()) << "the script codec lets go of the machine";
    EXPECT_FALSE(host().playLua("core", "traceText"));
    EXPECT_FALSE(ActorScript::GetConf({2, 3}));
    // Without a machine the event is dropped and does not raise an error.
    MsgUtil::dispatchToLua({"LOST"});
    EXPECT_TRUE(LuaState::ReadFile("core")) << "the files outlive the machine";
    frame();
    EXPECT_FALSE(engine::GameObject::find("Main")->getComponent<LuaScriptMgr>());

    requests.clear();
    // The pack is requested again although its files are still held, and the new machine starts
    // with an empty trace.
    startWith(pack);
    EXPECT_EQ(requests, Requests{"pack plugin"});
    EXPECT_EQ(trace(), "core run|core()|preload") << "a fresh machine, core() called again";
}

TEST_F(LuaHostTest, DestroyedMachineDropsCallsQuietly) {
    startWith(TestPackWriter().add("core.lua", kCore));
    // The machine ends with the object it sits on, without a call to dispose, so the host must
    // notice that it is gone.
    engine::Object::destroy(engine::GameObject::find("Main"));
    frame();
    EXPECT_FALSE(host().State());
    EXPECT_FALSE(host().playLua("", "traceText"));
    MsgUtil::dispatchToLua({"AFTER"});
}

TEST_F(LuaHostTest, ReadFileLooksInThePackThenTheDataFolder) {
    writeData("GameAssets/Lua/View/Main.lua", "disk");
    // This name exists on disk and in the pack; the pack's text has to win.
    writeData("GameAssets/Lua/core.lua", "disk core");
    writeData("GameAssets/Lua/Config/item.lua", "config");
    writeData("GameAssets/Lua/Config_kel/item.lua", "patched config");
    writeData("GameAssets/Lua/Config/only.lua", "only here");
    // Exists just outside the script folder, so "../secret" below is refused for its path and not
    // because there is no such file.
    writeData("GameAssets/secret.lua", "secret");
    const engine::Bytes pack = TestPackWriter().add("core.lua", "pack core").pack();
    LuaState::OnLuaPackLoaded(&pack, true, {});

    // The doubled slash is reduced to one and the ending ".lua" is added.
    EXPECT_EQ(LuaState::ReadFile("View//Main"), "disk");
    EXPECT_EQ(LuaState::ReadFile("core"), "pack core");
    EXPECT_EQ(LuaState::ReadFile("Config/item"), "config");
    EXPECT_FALSE(LuaState::ReadFile("View/Other"));

    // From here a name under Config is looked up in Config_kel first and then in Config, which is
    // how only.lua is still found.
    GameConfigParams::setParam("patchconfig", "kel");
    LogCapture log;
    EXPECT_EQ(LuaState::ReadFile("Config/item.lua"), "patched config");
    EXPECT_TRUE(hasLine(log.lines, "Patch配置文件:"));
    EXPECT_EQ(LuaState::ReadFile("Config/only"), "only here");

    // Covers parent steps at the start and in the middle, a rooted path, a drive letter and
    // backslashes.
    for (const char* name :
         {"../secret", "/etc/passwd", "View/../../secret", "C:/x", "a\\..\\..\\s"})
        EXPECT_FALSE(LuaState::ReadFile(name)) << name;
    // The setting becomes part of a folder name, so parent steps in it are refused as well and the
    // plain Config folder is used.
    GameConfigParams::setParam("patchconfig", "../../..");
    EXPECT_EQ(LuaState::ReadFile("Config/item"), "config") << "the patch folder is checked too";
}

TEST_F(LuaHostTest, ByteBuffersCrossAsStrings) {
    startWith(TestPackWriter().add("core.lua", kCore));
    lua_State* L = host().State()->native();
    // Zero bytes stand at both ends, so the length has to travel with the string and cannot be
    // taken from a terminator.
    const std::vector<std::uint8_t> bytes = {0, 1, 255, 0};
    LuaState::PushByteBuffer(L, bytes);
    EXPECT_EQ(LuaState::CheckByteBuffer(L, -1), bytes);
    // Nil is not a string, so the check gives an empty result and not an empty buffer.
    lua_pushnil(L);
    EXPECT_FALSE(LuaState::CheckByteBuffer(L, -1));
    // Empties the stack of both pushed values, since the same machine is still used by the
    // fixture.
    lua_settop(L, 0);
}

}  // namespace
