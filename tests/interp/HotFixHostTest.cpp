/*
 * Drives ScriptManager through loading a hot-fix assembly with its symbols and through calls in
 * both directions between native and interpreted code. A test first places the files "hotfix" and
 * "hotfixpdb", then calls start(), which counts the completion callbacks; files that come through
 * the loader also need pumpAll(). After that it calls hooks, script functions, net handlers,
 * timers or components and judges them by return values, the captured log and the text kept by the
 * interpreted widget. The managers are shared by the whole process, so SetUp and TearDown reset
 * them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "engine/codec/Md5.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "interp/host/HotfixComponentHost.h"
#include "interp/host/ScriptManager.h"
#include "interp/runtime/Base_IEnumerator.h"
#include "interp/runtime/CycleCollector.h"
#include "interp/runtime/ICLRType.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/Kestrum_Environment.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/VBox.h"
#include "net/ByteBuffer.h"
#include "net/MessageDispatcher.h"
#include "resources/LoaderFixture.h"
#include "sdk/SDKInterface.h"
#include "tests/interp/IlFixture.h"

namespace {

// Each test runs on the fixture as built in development and as a shipped hot-fix is built.
bool optimisedHost = false;

// Both builds are read on the first call and kept, so both files must exist whichever one is
// tested. The flag is looked at on every call, which lets one process switch between them.
const engine::Bytes& hostBytes() {
    static const engine::Bytes bytes = ilfixture::readFile(RPG_IL_HOST);
    static const engine::Bytes optimised = ilfixture::readFile(RPG_IL_HOST_OPTIMISED);
    return optimisedHost ? optimised : bytes;
}

const engine::Bytes& hostSymbols() {
    static const engine::Bytes bytes = ilfixture::readFile(RPG_IL_HOST_SYMBOLS);
    static const engine::Bytes optimised =
        ilfixture::readFile(std::string(RPG_IL_HOST_OPTIMISED) + ".mdb");
    // Chosen by the same flag as hostBytes, so that assembly and symbols come from the same build.
    return optimisedHost ? optimised : bytes;
}

// The hot-fix host over the fixture assembly: its two files local, listed with their digests,
// or on the loopback update server.
class HotFixHostTest : public loader::LoaderTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        // Set before anything else, because hostBytes and hostSymbols pick their build by this
        // flag.
        optimisedHost = GetParam();
        LoaderTest::SetUp();
        engine::MainLoop::reset();
        engine::Application::setDataFolder(temp / "project/Assets/Data");
        // Drops the host of an earlier test. One that is still loaded would only run the new
        // callback and read no files.
        ScriptManager::Install(nullptr);
        MessageDispatcher::reset();
    }
    void TearDown() override {
        // Handlers of the hot-fix code go before the code they call.
        MessageDispatcher::reset();
        ScriptManager::Install(nullptr);
        // The arguments are static and change what HackLogin answers, so they must not reach the
        // next test.
        SDKInterface::tempArgs.reset();
        engine::MainLoop::reset();
        LoaderTest::TearDown();
    }

    static AutoUpdateVo entry(const std::string& name, const engine::Bytes& bytes) {
        AutoUpdateVo vo;
        vo.file = name;
        vo.md5 = engine::Md5::hex(bytes, true);
        vo.size = static_cast<std::int32_t>(bytes.size());
        return vo;
    }
    // A file of the desktop resource folder, listed with the digest of `listed`.
    void local(const std::string& name, const engine::Bytes& bytes,
               const engine::Bytes* listed = nullptr) {
        write(UrlManager::getLocalResourcePath() + name, bytes);
        // Giving other bytes as `listed` makes the listed digest and size disagree with the file
        // on disk, which is how a damaged download is imitated.
        FileVersionManager::addFileToLocalDic(entry(name, listed ? *listed : bytes));
        FileVersionManager::Instance().addNeedLoadFromLocalFile(name);
    }
    void bothLocal() {
        local("hotfix", hostBytes());
        local("hotfixpdb", hostSymbols());
    }
    // Listed in the package with an old digest; the server has the new copy.
    void onUpdateServer(const std::string& name, const engine::Bytes& bytes, bool present) {
        AutoUpdateVo old = entry(name, {1, 2, 3});
        FileVersionManager::addFileToInlayDic(old);
        AutoUpdateVo vo = onServer(name, bytes);
        // The file goes after its entry is made, so the list still promises it and the download
        // fails.
        if (!present) std::filesystem::remove(serverDir() / name);
        (void)vo;
    }
    ScriptManager& host() { return ScriptManager::Instance(); }
    // Counts instead of setting a flag, so that a callback that runs twice is noticed. It may run
    // inside Start for local files or later in the pump for downloads.
    void start() {
        host().Start([this] { ++callbacks; });
    }
    // Uses EXPECT because a function that returns a reference cannot hold an ASSERT; a test goes
    // on even when the load failed.
    ScriptManager& loaded() {
        bothLocal();
        start();
        EXPECT_TRUE(host().Inited());
        return host();
    }
    std::string errors() const {
        std::string all;
        for (const std::string& e : log.errors) all += e + "\n";
        return all;
    }
    // Frames left on the interpreter's stack. It must be 0 after every outside call, also after
    // one that failed, and it needs a host that has a context.
    std::size_t frames() { return host().context()->GetStackFrames().size(); }

    HotfixComponentHost* component(const std::string& className) {
        auto* host = engine::GameObject::create("panel")->addComponent<HotfixComponentHost>();
        // Naming the class after the component is added is early enough, since the interpreted
        // object is only made in the next frame of the main loop.
        host->m_BehaviourName = className;
        return host;
    }
    // Returns the widget's text and empties it, so each call shows only what happened since the
    // last one. A null answer would throw from value().
    std::string widgetLog() { return host().CallForLua("HotFix.Widget", "Log", "clear").value(); }

    int callbacks = 0;
};

TEST_P(HotFixHostTest, NoHotFixListedRunsTheCallbackOnceAndAnswersNothing) {
    start();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(logged("没有热更文件"), 1);
    EXPECT_FALSE(host().Inited());
    EXPECT_FALSE(host().HackSdkFunction("HackLogin"));
    // Without an assembly the answer is an empty text, not nullopt, which stands for a null
    // returned by interpreted code.
    EXPECT_EQ(host().CallForLua("HotFix.Hooks", "Echo", "x"), "");
}

TEST_P(HotFixHostTest, LocalFilesLoadInsideStartAndReadTheRefusedIds) {
    ScriptManager& host = loaded();
    // No pump has run here, so the callback must have come from within Start itself.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(logged("LoadModule HotFixCode.dll done."), 1);
    EXPECT_EQ(logged("NetHandlerReplace Found:9"), 1);
    EXPECT_EQ(logged("NetHandlerReplace Found:15"), 1);
    EXPECT_EQ(host.m_netActionList.size(), 2u);
    EXPECT_NO_THROW(host.RegisterLuaWrap(nullptr));
    ICLRType* entry = host.enviroment()->GetType("HotFix.MyClass");
    ASSERT_NE(entry, nullptr);
    // The field is static, so it is read without a target object.
    HostObject calls = entry->GetField("luaWraps")->Get(nullptr);
    ASSERT_NE(calls.get<int32_t>(), nullptr);
    EXPECT_EQ(*calls.get<int32_t>(), 1) << "the call reached the hot-fix code";
    // Adding 10 tells the two callbacks apart: 1 + 10 = 11, while another run of the first one
    // would give 12.
    host.Start([this] { callbacks += 10; });
    EXPECT_EQ(callbacks, 11) << "a loaded host only runs the new callback";
}

TEST_P(HotFixHostTest, BadDownloadsLeaveNoHotFixAndRunTheCallbackOnce) {
    const engine::Bytes garbage(400, 0x5A);
    const engine::Bytes& dll = hostBytes();
    const engine::Bytes& pdb = hostSymbols();
    struct Case {
        const char* name;
        engine::Bytes dllBytes;
        const engine::Bytes* dllListed;
        const engine::Bytes* pdbListed;
    };
    // The first two cases fail at the digest check. In the third the garbage matches its own
    // digest, so the failure has to come from reading the module.
    for (const Case& c : {Case{"assembly unlike its digest", dll, &garbage, &pdb},
                          Case{"symbols unlike their digest", dll, &dll, &garbage},
                          Case{"damaged module, digest as listed", garbage, &garbage, &pdb}}) {
        SCOPED_TRACE(c.name);
        // Host and file lists start afresh for each case; otherwise the entries of the case before
        // would still count.
        ScriptManager::Install(nullptr);
        FileVersionManager::reset();
        callbacks = 0;
        local("hotfix", c.dllBytes, c.dllListed);
        local("hotfixpdb", pdb, c.pdbListed);
        start();
        EXPECT_EQ(callbacks, 1);
        EXPECT_FALSE(host().Inited());
        EXPECT_EQ(host().enviroment(), nullptr);
        EXPECT_TRUE(host().m_netActionList.empty());
        EXPECT_FALSE(log.errors.empty());
        // Emptied so that the check above speaks for one case alone.
        log.errors.clear();
    }
}

TEST_P(HotFixHostTest, AnAssemblyWithoutTheEntryClassesRunsNatively) {
    // A sound assembly of another fixture that lacks the classes the host looks for, so loading
    // succeeds and only the lookups fail.
    local("hotfix", ilfixture::readFile(RPG_IL_EXEC));
    local("hotfixpdb", ilfixture::readFile(RPG_IL_EXEC_SYMBOLS));
    start();
    EXPECT_TRUE(host().Inited());
    EXPECT_EQ(callbacks, 1) << "a failing id list does not keep the start panel waiting";
    EXPECT_TRUE(host().m_netActionList.empty());
    EXPECT_EQ(log.errors.size(), 1u) << errors();
    // The same failure that Start only logs is thrown when the method is called directly.
    EXPECT_THROW(host().RegisterNetHandler(), std::exception) << "raised again to the game-sync";
    EXPECT_FALSE(host().HackSdkFunction("HackLogin"));
    EXPECT_EQ(log.errors.size(), 2u) << "every hook of a missing class is an error";
    EXPECT_EQ(frames(), 0u);
}

TEST_P(HotFixHostTest, DownloadsFromTheUpdateServerLoadInTheLoaderCompletion) {
    onUpdateServer("hotfix", hostBytes(), true);
    onUpdateServer("hotfixpdb", hostSymbols(), true);
    start();
    EXPECT_FALSE(host().Inited()) << "nothing is read before the loader's pump";
    pumpAll();
    EXPECT_TRUE(host().Inited());
    EXPECT_EQ(callbacks, 1);
    for (const char* name : {"hotfix", "hotfixpdb"}) {
        auto result = loader().getResource(name, "probe");
        ASSERT_NE(result, nullptr) << name;
        // The count is asked for under "Script", so the probe's own request above does not disturb
        // it.
        EXPECT_EQ(result->referenceCount("Script"), 0) << "the host gave its result back";
    }
}

TEST_P(HotFixHostTest, ANewerPackageCopyIsCheckedAgainstThePackageList) {
    for (auto [name, bytes] :
         {std::pair{"hotfix", &hostBytes()}, std::pair{"hotfixpdb", &hostSymbols()}}) {
        write(packageDir() / name, *bytes);
        AutoUpdateVo packaged = entry(name, *bytes);
        packaged.version = 5;
        FileVersionManager::addFileToInlayDic(packaged);
        // The local entry has a lower version and the digest of a single byte. Checking the
        // package copy against this list would fail, so Inited proves that the package list was
        // used.
        AutoUpdateVo stale = entry(name, {9});
        stale.version = 1;
        FileVersionManager::addFileToLocalDic(stale);
    }
    start();
    pumpAll();
    EXPECT_TRUE(host().Inited()) << errors();
    EXPECT_EQ(callbacks, 1);
}

TEST_P(HotFixHostTest, BothDownloadsFailingRunTheCallbackOnce) {
    onUpdateServer("hotfix", hostBytes(), false);
    onUpdateServer("hotfixpdb", hostSymbols(), false);
    // Two downloads fail, and the start panel must still be called once, not once per file.
    start();
    pumpAll();
    EXPECT_FALSE(host().Inited());
    EXPECT_EQ(callbacks, 1);
}

TEST_P(HotFixHostTest, RefusedIdsAreTakenByTheHotFixHandler) {
    ScriptManager& host = loaded();
    std::vector<int> native;
    // The loaded host has already claimed this id, so the native handler is turned away and
    // `native` has to stay empty.
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eActorDesc,
                                       MessageDispatcher::MessageHandle::withKey(
                                           engine::DelegateKey::named(this, "native"),
                                           [&](ByteBuffer& b) { native.push_back(b.ReadInt()); }));
    EXPECT_EQ(logged("RegisterHandler refused, taken over by the hot-fix: eActorDesc"), 1);
    host.RegisterNetHandler();
    ByteBuffer packet;
    // The packet starts with the id of the inner message, 9, followed by its payload. It is
    // dispatched as a raw gate packet, so the id has to be read from the buffer.
    packet.WriteUShort(9);
    packet.WriteInt(7);
    MessageDispatcher::Dispatch(1, Gate2CltProtocol::eRawPacket, packet);
    EXPECT_TRUE(native.empty());
    EXPECT_EQ(logged("这是真的"), 1) << "the interpreted handler read the id from the buffer";
    EXPECT_EQ(frames(), 0u);
}

TEST_P(HotFixHostTest, SdkHooksAnswerWhatTheHotFixCodeReturns) {
    ScriptManager& host = loaded();
    // The hook's answer depends on tempArgs: false without arguments, true once there is one. Both
    // calls reach the interpreted code, hence the two log lines below.
    EXPECT_FALSE(host.HackSdkFunction("HackLogin"));
    SDKInterface::tempArgs = SDKInterface::Args{engine::Value(std::string("a"))};
    EXPECT_TRUE(host.HackSdkFunction("HackLogin"));
    EXPECT_EQ(logged("调用重载:HackLogin"), 2);
    // Taken just before the call, because silence can only be shown by an unchanged number of
    // lines.
    const std::size_t lines = log.lines.size();
    EXPECT_FALSE(host.HackSdkFunction("HackNobody"));
    EXPECT_EQ(log.lines.size(), lines) << "a hook the assembly lacks is silent";
}

TEST_P(HotFixHostTest, FailuresAreLoggedWithTheDumpAndTheirFramesDropped) {
    ScriptManager& host = loaded();
    auto hooks = ScriptManager::Instance().enviroment();
    ASSERT_NE(hooks, nullptr);
    // A hook that throws counts as not handled and its exception does not reach the native caller.
    EXPECT_FALSE(host.HackSdkFunction("HackBoom"));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("hook failed"), std::string::npos) << log.errors[0];
    // The source file name in the dump shows that the symbols were loaded and used.
    EXPECT_NE(log.errors[0].find("HotFixCalls.cs"), std::string::npos) << "followed by the dump";
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Boom", "x"), "");
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(frames(), 0u);
    // A hook called after two failures must still work, which shows that they left the host
    // usable.
    host.HackGameEventFunction("OnRelogin");
    EXPECT_EQ(logged("这不是梦"), 1);
}

TEST_P(HotFixHostTest, ScriptCallsReachOnlyInterpretedClasses) {
    ScriptManager& host = loaded();
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Echo", "hi"), "echo:hi");
    EXPECT_EQ(logged("Lua调用重载:HotFix.Hooks.Echo"), 1);
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Nothing", "x"), std::nullopt)
        << "null stays null for the script";
    // A missing method gives an empty text, so a script can tell it from a method that returned
    // null.
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Missing", "x"), "");
    EXPECT_EQ(host.CallForLua("QOR_DataUtils", "UrlEncode", "x"), "")
        << "a native static f(string) is not open to script text";
    // Every character is escaped, letters too: a is 61, the space 20, b is 62 and & is 26 in
    // hexadecimal.
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Encoded", "a b&"), "%61%20%62%26") << errors();
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Sum", "abcd"), "10")
        << errors() << "foreach over an interpreted enumerable";
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Args", ""), "none");
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Filled", "abc"), "03") << errors();
}

TEST_P(HotFixHostTest, NativeCodeStepsAnInterpretedIterator) {
    ScriptManager& host = loaded();
    Kestrum_Environment& env = *host.enviroment();
    // The parameter type is taken from the native number table, as GetMethod matches a method by
    // name and parameter types.
    ICLRType* int32 = env.GetType(*env.nativeTypes().number(NumberType::INT32));
    auto count = env.GetType("HotFix.Hooks")->GetMethod("Count", MethodParamList::Make({int32}));
    ASSERT_NE(count, nullptr);
    std::vector<HostObject> args{HostObject(int32_t(3))};
    HostObject result = count->Invoke(host.context(), nullptr, args);
    const auto* proxy = result.get<std::shared_ptr<CrossBindProxy>>();
    ASSERT_NE(proxy, nullptr) << "declared as the native enumerator, it arrives as one";
    // The cast to a reference throws when the proxy is no enumerator, so a wrong type ends the
    // test here.
    auto& enumerator = dynamic_cast<Base_IEnumerator&>(**proxy);
    std::vector<std::string> seen;
    while (enumerator.MoveNext()) seen.push_back(enumerator.Current().toText());
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
    // Stepping again after the end must stay false and must not start over.
    EXPECT_FALSE(enumerator.MoveNext());

    auto failing = env.GetType("HotFix.Hooks")->GetMethod("Failing", MethodParamList::constEmpty());
    // `steps` has to stay in scope while the iterator is used, since the reference below points
    // into the proxy it holds.
    HostObject steps = failing->Invoke(host.context(), nullptr, {});
    auto& failingSteps =
        dynamic_cast<Base_IEnumerator&>(**steps.get<std::shared_ptr<CrossBindProxy>>());
    EXPECT_TRUE(failingSteps.MoveNext());
    // Unlike a failing hook, a failing step is raised to the native caller, and its dump is logged
    // as well.
    EXPECT_THROW(failingSteps.MoveNext(), std::exception);
    EXPECT_EQ(frames(), 0u) << "the failed step's frames are dropped once dumped";
    EXPECT_NE(errors().find("HotFixCalls.cs"), std::string::npos) << errors();
}

TEST_P(HotFixHostTest, AFrameTimerCallsBackIntoTheHotFixCode) {
    ScriptManager& host = loaded();
    std::optional<std::string> key = host.CallForLua("HotFix.Hooks", "Timer", "default");
    // A text of "-1" or an empty one means that no timer was set.
    ASSERT_TRUE(key && !key->empty() && *key != "-1") << errors();
    for (int tick = 0; tick < 4; ++tick) QOR_FrameTimerManager::frameHandle();
    // The comparison is exact, so a third tick within the four frames would fail too.
    EXPECT_EQ(widgetLog(), "tick;tick;") << "twice, through a native delegate of the timer";
    EXPECT_EQ(frames(), 0u);
}

TEST_P(HotFixHostTest, HotFixCodeCallsTheTimersCallbackTypeItself) {
    ScriptManager& host = loaded();
    // The failure text is part of the returned value: the interpreted code caught the exception
    // and went on to build its answer.
    EXPECT_EQ(host.CallForLua("HotFix.Hooks", "Ticks", "abcd"), "4,8,tick failed 4") << errors();
    EXPECT_EQ(errors(), "") << "the failure was the hot-fix code's own, caught there";
    EXPECT_EQ(frames(), 0u);
}

// Each ticker keeps the timer's delegate over its own method; once the timer is done with them,
// the client's frame reclaims the pairs.
TEST_P(HotFixHostTest, ObjectsThatTheFrameTimerCalledBackGoWithTheFrame) {
    ScriptManager& host = loaded();
    // A call that makes no ticker, followed by a collection, brings the tracker to a steady state.
    // Objects made on the first use of the class are then in the baseline and are not mistaken for
    // leaks.
    EXPECT_EQ(host.CallForLua("HotFix.Ticker", "Make", "0"), "0") << errors();
    CycleCollector::collect();
    const std::size_t before = CycleCollector::tracked();
    EXPECT_EQ(host.CallForLua("HotFix.Ticker", "Make", "3000"), "0") << errors();
    EXPECT_GE(CycleCollector::tracked(), before + 6000) << "each ticker and its delegate";
    for (int tick = 0; tick < 3; ++tick) QOR_FrameTimerManager::frameHandle();
    // No collect is called here: the frame of the main loop has to reclaim the objects by itself.
    engine::MainLoop::runFrame();
    EXPECT_EQ(CycleCollector::tracked(), before);
    // The answer went from 0 to 3000, so the tickers really were called back before they were
    // reclaimed.
    EXPECT_EQ(host.CallForLua("HotFix.Ticker", "Make", "0"), "3000") << errors();
}

TEST_P(HotFixHostTest, ComponentHostRunsTheInterpretedComponent) {
    loaded();
    HotfixComponentHost* widget = component("HotFix.Widget");
    EXPECT_EQ(widgetLog(), "") << "nothing happens when the component is made";
    // One frame creates the object and runs its first three steps in this order; later frames only
    // update.
    engine::MainLoop::runFrame();
    EXPECT_EQ(widgetLog(), "ctor;awake;start;update;");
    engine::MainLoop::runFrame();
    EXPECT_EQ(widgetLog(), "update;");

    widget->VoidCallBack();
    widget->OneParamCallBack(engine::Value(std::int64_t(5)));
    engine::GameObject* wnd = engine::GameObject::create("wnd");
    // The value names the interpreted method to call, and the window is handed to it. That method
    // also switches the window off, as the check of activeSelf shows.
    widget->ScriptCallBack(wnd, engine::Value(std::string("Opened")));
    EXPECT_EQ(widgetLog(), "void;one:5;opened:wnd;");
    EXPECT_FALSE(wnd->activeSelf());
    EXPECT_THROW(widget->ScriptCallBack(wnd, engine::Value(std::int64_t(1))), std::exception)
        << "a name that is not a text finds no method";
    EXPECT_EQ(frames(), 0u);

    component("HotFix.Lazy");
    // Clears what the refused callback above may have logged, so that the last check speaks for
    // HotFix.Lazy alone.
    log.errors.clear();
    engine::MainLoop::runFrame();
    // This update comes from the first widget, which is still alive; the Lazy component adds
    // nothing.
    EXPECT_EQ(widgetLog(), "update;") << "an Awake without the host parameter is not called";
    EXPECT_TRUE(log.errors.empty()) << errors();
}

TEST_P(HotFixHostTest, ComponentHostFailsToStartBeforeTheAssemblyLoads) {
    component("HotFix.Widget");
    // Start was never called, so the component meets a host without an assembly, and the failure
    // is logged instead of leaving the frame.
    engine::MainLoop::runFrame();
    EXPECT_EQ(logged("the hot-fix assembly is not loaded"), 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, HotFixHostTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives the two runs readable names in place of the indexes 0 and 1.
                             return info.param ? "Optimised" : "Debug";
                         });

}  // namespace
