/*
 * Drives the main scene's loader from its wait for tables and scripts to the running step, with
 * packs handed over by the test instead of downloaded. The helpers build on each other:
 * reachRunning goes through reachLoadingRole, which goes through createLoader, and step renders
 * frames of one fixed step. Loader, tables, scripts, timers and player record share static state,
 * which resetAll puts back around each test. The core script notes the events sent to it, and
 * trace reads those notes back through the same script host.
 */
#include <string>

#include "combat/HookControl.h"
#include "combat/effects/QOR_EffectManager.h"
#include "core/AppFacade.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "core/LuaState.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/SceneData.h"
#include "data/DataManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/platform/Application.h"
#include "engine/storage/KeyValueStore.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "entities/records/ThingData.h"
#include "net/MessageDispatcher.h"
#include "net/NetworkManager.h"
#include "resources/AutoUpdateVo.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/ServerConfig.h"
#include "resources/UrlManager.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"
#include "support/TestPackWriter.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"
#include "world/MapData.h"

namespace {

// The scripts note the events they get; "core" defines the start-up functions.
constexpr const char* kCore = R"lua(
trace = trace or {}
function core() end
function preload() end
function initData() end
function initModule() end
function CS2LuaEvent(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
    trace[#trace + 1] = table.concat(parts, ",")
end
function traceText() return table.concat(trace, "|") end
ActorFunc = { LostConnection = function() trace[#trace + 1] = "lost" end }
)lua";

// An entity whose position read takes 10 ms of real time: each effect shown costs that much.
class SlowEntity : public EffectOwner {
  public:
    ThingData* ownerData() const override { return &record; }
    engine::Vector2 ownerPoint() const override {
        // The clock is moved by hand, so the cost is exact and does not depend on the machine's
        // speed.
        engine::Time::advanceManualClock(0.01);
        return {};
    }
    engine::GameObject* ownerBody() const override { return nullptr; }
    engine::GameObject* ownerRoot() const override { return nullptr; }
    std::int32_t ownerDirection() const override { return 0; }

    // Mutable because ownerData is const and still hands out a pointer through which the record
    // can be changed.
    mutable ThingData record;
};

// The main scene's loader with a table store and a script host whose packs the test hands over.
class GameLoaderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetAll();
        engine::Application::setDataFolder(data.path());
        engine::GameObject::create("Main");
        // Requests are counted and not answered; the packs come in through tablesArrive and
        // scriptsArrive when a test wants them.
        QOR_ConfigManager::setPackRequest([this](const std::string&, bool) { ++configAsked; });
        LuaManager::setPackRequest([this](const std::string&, bool) { ++luaAsked; });
        // The platform, user id and token end up in the login event, which the normal path test
        // expects as "START_LOGIN,hero&sample,secret".
        GameConfigParams::setParam("platform", "sample");
        ServerConfig::userID("hero");
        ServerConfig::Token("secret");
        // The scene id must match the map written on the next line, since entering the scene loads
        // that map.
        PlayerData::getInstance().data()->scene_id = 7;
        putSceneMap(7);
        // The delegate is made once and kept, so addTimer hands over the same callback whenever it
        // is called.
        timer = QOR_FrameTimeItem::OnTick0::withKey(engine::DelegateKey::named(this, "tick"),
                                                    [this] { ++ticks; });
    }
    void TearDown() override {
        // The main loop goes before the statics, the reverse of the set-up, where scene objects
        // are created after resetAll.
        engine::MainLoop::reset();
        resetAll();
        EngineTest::TearDown();
    }
    static void resetAll() {
        QOR_ConfigManager::reset();
        LuaManager::reset();
        LuaState::reset();
        MsgUtil::reset();
        GameConfigParams::reset();
        DataManager::reset();
        LoadManager::reset();
        // Set by hand next to the reset, so the count is the same whatever an earlier test left in
        // it.
        LoadManager::totalErrorSend = 10;
        QOR_FrameTimerManager::clear();
        AppFacade::reset();
        LogicCenter::reset();
        QOR_EffectManager::reset();
        GlobalVar::reset();
        PlayerData::reset();
        NetworkManager::reset();
        HookControl::reset();
        ServerConfig::reset();
        SceneData::reset();
        QOR_AutoUpdateUtil::reset();
        UrlManager::reset();
        FileVersionManager::reset();
    }
    // The entered scene's map in the package: a map that fails to load ends the session, which
    // would end what a test plays whenever the loader's worker got there first.
    void putSceneMap(std::int32_t id) {
        engine::Application::setPackageFolder(data.path() / "pkg");
        MapData map;
        map.mapId = id;
        // Cells of 100 across a map of 1000 by 1000 make 10 by 10 cells, and both arrays below
        // must have that size.
        map.cellWidth = map.cellHeight = 100;
        map.gridWidth = map.gridHeight = 1000;
        map.gridXNum = map.gridYNum = 10;
        map.gridData.assign(10, std::vector<std::int32_t>(10, 0));
        map.areaData.assign(10, std::vector<std::int32_t>(10, 1));
        const std::string s = std::to_string(id);
        // For id 7 this gives maps/s7/s7.mpt, and the same relative name serves for the file on
        // disk and for its version entry.
        const std::string name = "maps/s" + s + "/s" + s + ".mpt";
        const auto path = data.path() / "pkg/MMOResources/Android" / name;
        std::filesystem::create_directories(path.parent_path());
        // A fatal assertion leaves this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(map.save(path.string()));
        AutoUpdateVo vo;
        vo.file = name;
        vo.md5 = "p";
        // Writing the file is not all: it is also entered among the files that came with the
        // package, under its relative name.
        FileVersionManager::addFileToInlayDic(vo);
    }

    GameLoader* createLoader() {
        // Adding the component already starts the loader: the normal path test sees one table
        // request before a frame has run.
        loader = engine::GameObject::create("loader")->addComponent<GameLoader>();
        return loader.get();
    }
    // One rendered frame of one fixed step.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) frame(GameLoader::kFixedStep);
    }
    static void tablesArrive() {
        TestPackWriter writer;
        writer.add("common_cfg", "{}");
        // The effect "hit" is the one that the effect budget test plays.
        writer.add("effect_cfg", R"({"hit": {"time": 500}})");
        const engine::Bytes pack = writer.pack();
        // The store receives a pointer to a local, which is valid for the length of this call.
        QOR_ConfigManager::getInstance().packArrived(&pack);
    }
    static void scriptsArrive() {
        TestPackWriter writer;
        writer.add("core.lua", kCore);
        const engine::Bytes pack = writer.pack();
        LuaManager::instance().packArrived(&pack);
    }
    static std::string trace() {
        auto results = LuaManager::instance().playLua("", "traceText");
        return results && !results->empty() ? results->front().asText() : "(no trace)";
    }
    bool stepUntil(LoaderState state, int limit = 60) {
        // The state is checked before each step, so a loader that is already there takes no step,
        // and checked once more below, so arriving on the last permitted step still counts.
        for (int i = 0; i < limit && loader->LoadState() != state; ++i) step();
        return loader->LoadState() == state;
    }
    // From a fresh loader to the wait for the role, with tables and scripts in.
    void reachLoadingRole() {
        createLoader();
        // The order matters: the arrival of the tables moves the loader to eInitLua, the next step
        // asks for the scripts, and then the script pack can be handed over.
        tablesArrive();
        step();
        scriptsArrive();
        ASSERT_TRUE(stepUntil(eLoadingRole));
    }
    // From a fresh loader to the running state the normal way.
    void reachRunning() {
        reachLoadingRole();
        // The event name has to keep this spelling, as it is the key that sender and listener
        // share.
        MsgUtil::callFunc("loadRoleFinised");
        ASSERT_TRUE(stepUntil(eFinished));
        // stepUntil stops as soon as the state is set; one step more lets the running state do its
        // own work before the test begins.
        step();
    }
    // Null until the start-up step has created the main object, so tests can ask at any stage.
    GameWorld* world() const { return loader->main() ? loader->main()->gameWorld() : nullptr; }
    // With these arguments the timer fires once per running step: ten steps make ten ticks.
    void addTimer() { QOR_FrameTimerManager::getInstance("default")->add("tick", 1, 0, timer); }

    testsupport::TempFolder data;
    engine::Ref<GameLoader> loader;
    int configAsked = 0;
    int luaAsked = 0;
    int ticks = 0;
    QOR_FrameTimeItem::OnTick0 timer;
};

TEST_F(GameLoaderTest, TheNormalPathEntersThePlayersScene) {
    createLoader();
    EXPECT_EQ(loader->LoadState(), eInitConf);
    EXPECT_EQ(configAsked, 1);
    EXPECT_EQ(LogicCenter::Instance().initCount, 1);
    // Without a pack, stepping alone must not move the loader on.
    step(3);
    EXPECT_EQ(loader->LoadState(), eInitConf);
    // The state changes inside this call, but the script request waits for the next step.
    tablesArrive();
    EXPECT_EQ(loader->LoadState(), eInitLua);
    step();
    EXPECT_EQ(luaAsked, 1);
    scriptsArrive();
    ASSERT_TRUE(stepUntil(eStartup)) << ::testing::PrintToString(problems);
    EXPECT_TRUE(AppFacade::getInstance().hasCommand("START_UP"));
    // From here each step moves one state on: eStartup, then eLoadRole, then eLoadingRole, where
    // the loader stays until the role is in.
    step();
    EXPECT_EQ(loader->LoadState(), eLoadRole);
    step();
    EXPECT_EQ(loader->LoadState(), eLoadingRole);
    EXPECT_NE(trace().find("START_LOGIN,hero&sample,secret"), std::string::npos) << trace();
    step(5);
    EXPECT_EQ(loader->LoadState(), eLoadingRole);
    // The loader's network set-up registered the game-sync handlers.
    ByteBuffer ready;
    // The inner protocol number is the first thing in the raw packet. This takes the network road
    // to the scene, where the helpers fire the event directly.
    ready.WriteUShort(static_cast<std::uint16_t>(Logic2CltProtocol::eReadyForRun));
    MessageDispatcher::Dispatch(1, Gate2CltProtocol::eRawPacket, ready);
    ASSERT_TRUE(stepUntil(eFinished, 6));
    ASSERT_NE(world(), nullptr);
    EXPECT_NE(world()->_mapDraw, nullptr);
    EXPECT_EQ(world()->_curLoadingMap, 7);
    EXPECT_TRUE(NetworkManager::DisableDispatch());
    EXPECT_TRUE(loader->main()->parseComplete);
}

TEST_F(GameLoaderTest, TheTableStepPumpsTheStoreUntilItIsReady) {
    createLoader();
    auto& store = QOR_ConfigManager::getInstance();
    // The names are queued by hand. A step moves them from the waiting list to the loading list,
    // but not before the language keys are complete.
    store._load_mpt_arr = {"a_cfg", "b_cfg"};
    step();
    EXPECT_EQ(store._load_mpt_arr.size(), 2u) << "the language keys are not in yet";
    store.isLangComplete = true;
    step();
    EXPECT_TRUE(store._load_mpt_arr.empty());
    EXPECT_EQ(store._loading_mpt_arr, (std::vector<std::string>{"a_cfg", "b_cfg"}));
}

TEST_F(GameLoaderTest, ASecondEntryWithLoadedTablesStartsTheScriptsAtOnce) {
    tablesArrive();
    // Seven is the script host's last start-up state, as an earlier entry would leave it. The
    // loader has to set it back to 0, or the scripts would count as started.
    LuaManager::instance().luaLoadedState = 7;
    createLoader();
    EXPECT_EQ(loader->LoadState(), eInitLua);
    EXPECT_EQ(LuaManager::instance().luaLoadedState, 0);
    step();
    EXPECT_EQ(luaAsked, 1);
}

TEST_F(GameLoaderTest, TheStartupStepWaitsForTheTables) {
    createLoader();
    // The state is forced past tables and scripts, so the step itself has to notice that the
    // tables are missing; it then creates no main object.
    loader->LoadState(eStartup);
    step(3);
    EXPECT_EQ(loader->LoadState(), eStartup);
    EXPECT_EQ(loader->main(), nullptr);
    tablesArrive();
    step();
    EXPECT_EQ(loader->LoadState(), eLoadRole);
    EXPECT_NE(loader->main(), nullptr);
}

TEST_F(GameLoaderTest, TheRunningStepPumpsTimersAndStampsTheHeartbeatOnlyOnceConsumed) {
    reachRunning();
    addTimer();
    step();
    // Cleared after the first step, so the count covers exactly the ten steps that follow.
    ticks = 0;
    step(10);
    EXPECT_EQ(ticks, 10);
    // The first running step stamped the heartbeat: the start value is long past.
    EXPECT_GE(GlobalVar::sendHeartTime, 0);
    float stamped = GlobalVar::sendHeartTime;
    // Six seconds are longer than the heartbeat interval, yet the stamp stays because nobody has
    // consumed it.
    frame(6);
    EXPECT_EQ(GlobalVar::sendHeartTime, stamped);
    // Minus one marks the stamp as consumed. The long frame has used up its interval without
    // stamping, so one short step is not enough for a new one.
    GlobalVar::sendHeartTime = -1;
    step();
    EXPECT_EQ(GlobalVar::sendHeartTime, -1);
    // With the stamp consumed and more than five seconds gone, a new and later value is written.
    frame(5.1);
    EXPECT_GT(GlobalVar::sendHeartTime, stamped);
    // The manual clock stands still between the start of the frame and this line, so the two times
    // agree.
    EXPECT_FLOAT_EQ(GlobalVar::frameStartTime, engine::Time::realtimeSinceStartup());
}

TEST_F(GameLoaderTest, EffectsPlayWithinTheBudgetFromTheStepStart) {
    // Settings of the test's own, with effects on, whatever the machine's settings file holds.
    engine::Application::setStorageFolder(data.path());
    // The folder is set first, then the store reads it again, and the player data is reset last,
    // so that nothing read from the earlier folder remains.
    engine::KeyValueStore::reload();
    PlayerData::reset();
    reachRunning();
    auto entity = std::make_shared<SlowEntity>();
    auto& effects = QOR_EffectManager::getInstance();
    // Those starting within 25 ms of the step's start play; the rest are dropped.
    for (int i = 0; i < 5; ++i) effects.playActionEffect(entity, "hit", 0, 0, nullptr);
    step();
    // At 10 ms each, effects start 0, 10 and 20 ms into the step; the fourth would start at 30 ms,
    // beyond the 25 ms budget.
    EXPECT_EQ(effects.showingList.size(), 3u);
    EXPECT_TRUE(effects.collectList.empty());
    engine::KeyValueStore::reload();
}

TEST_F(GameLoaderTest, AConnectionErrorTearsTheTimersDownAndIdles) {
    reachRunning();
    addTimer();
    step();
    int before = ticks;
    // The change happens inside the call: the state is eInit and the heartbeat -1 before another
    // frame runs.
    MsgUtil::callFunc("connectError");
    EXPECT_EQ(loader->LoadState(), eInit);
    EXPECT_EQ(GlobalVar::sendHeartTime, -1);
    step(5);
    EXPECT_EQ(ticks, before);
    // Every listener went: the role can no longer move it on.
    MsgUtil::callFunc("loadRoleFinised");
    step(3);
    EXPECT_EQ(loader->LoadState(), eInit);
}

TEST_F(GameLoaderTest, AReconnectionReentersAtTheRoleAndKeepsTheWorld) {
    reachRunning();
    GameWorld* first = world();
    addTimer();
    // Setting the state by hand plays the reconnection. Timers are pumped in the running state, so
    // the four steps below give no tick.
    loader->LoadState(eLoadingRole);
    ticks = 0;
    step(4);
    EXPECT_EQ(ticks, 0);
    PlayerData::getInstance().data()->scene_id = 9;
    MsgUtil::callFunc("loadRoleFinised");
    ASSERT_TRUE(stepUntil(eFinished, 6));
    // The same world object is used again, and the scene is read from the player record when the
    // role is ready: 9, not the 7 entered first.
    EXPECT_EQ(world(), first);
    EXPECT_EQ(first->_curLoadingMap, 9);
}

TEST_F(GameLoaderTest, SceneChangesCountOnlyWhileRunning) {
    reachLoadingRole();
    // The event comes before the running state and has no effect; scene 7 is then entered by way
    // of the role.
    MsgUtil::callFunc("sceneChanged");
    MsgUtil::callFunc("loadRoleFinised");
    ASSERT_TRUE(stepUntil(eFinished));
    EXPECT_EQ(world()->_curLoadingMap, 7);
    PlayerData::getInstance().data()->scene_id = 8;
    // While running, the new map is asked for inside the call, without a step.
    MsgUtil::callFunc("sceneChanged");
    EXPECT_EQ(world()->_curLoadingMap, 8);
}

TEST_F(GameLoaderTest, AStoredStateOutsideTheTableOnlyPumpsTheLoader) {
    reachRunning();
    addTimer();
    ticks = 0;
    // The number is stored as it is and not brought into range; the steps then neither change it
    // nor run the timers.
    loader->LoadState(14);
    step(5);
    EXPECT_EQ(static_cast<int>(loader->LoadState()), 14);
    EXPECT_EQ(ticks, 0);
}

TEST_F(GameLoaderTest, TheStartPausesARunningOrUnrestrictedBackgroundDownload) {
    struct Case {
        bool withoutWifi;
        bool updating;
        bool paused;
    };
    // The start pauses if either flag is set: just the first case, with both false, leaves the
    // download unpaused.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                          Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.withoutWifi) + "/" + std::to_string(c.updating));
        QOR_AutoUpdateUtil::reset();
        UrlManager::loadWithOutWIFI = c.withoutWifi;
        QOR_AutoUpdateUtil::isUpdatingBg = c.updating;
        createLoader();
        step();
        EXPECT_EQ(QOR_AutoUpdateUtil::isFirstEnterGameToPauseUpdateResource, c.paused);
        // The running flag is cleared in all four cases, also where nothing was paused.
        EXPECT_FALSE(QOR_AutoUpdateUtil::isUpdatingBg);
        // The object goes away with the next frame, so a step has to pass before the following
        // case creates its own loader.
        engine::Object::destroy(loader->gameObject());
        step();
    }
}

TEST_F(GameLoaderTest, ALostConnectionCallsTheScriptsAndChangesNoState) {
    reachLoadingRole();
    // Unlike connectError, this event leaves the state alone and just reaches the script function
    // LostConnection, which notes "lost".
    MsgUtil::callFunc("connectionLost");
    EXPECT_NE(trace().find("lost"), std::string::npos) << trace();
    EXPECT_EQ(loader->LoadState(), eLoadingRole);
}

TEST_F(GameLoaderTest, TheInstanceReadsAsNullOnceTheLoaderIsDestroyed) {
    createLoader();
    step();
    EXPECT_EQ(GameLoader::Instance(), loader.get());
    engine::Object::destroy(loader->gameObject());
    step();
    EXPECT_EQ(GameLoader::Instance(), nullptr);
    // Progress reports after the main scene was left reach nothing.
    LuaManager::showProgress(70);
}

}  // namespace
