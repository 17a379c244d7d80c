/*
 * Checks the Lua binding from both sides: the class lists and type registry on their own, then a
 * bound state running the fixture script bound_classes.lua. Most fixture tests call a named
 * function of that script through call() and compare its results, by position, with the native
 * state. The functions and the order of their results are therefore a contract with the script,
 * and a change to either needs the other. Values travel the other way too, as native handles
 * passed into Lua and as Lua functions turned into native delegates.
 */
#include "script/LuaBinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "core/GlobalVar.h"
#include "core/TimeManager.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/reflect/ValueTraits.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/living/Pet.h"
#include "entities/records/RoleData.h"
#include "net/LuaRpc.h"
#include "resources/LoadRequest.h"
#include "support/LogCapture.h"
#include "support/UiFixture.h"

namespace {

// Reads the whole script in binary mode so its bytes reach Lua unchanged. The stream is not
// checked, so a file that cannot be opened gives an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(RPG_FIXTURES_DIR) / "lua" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// A script state bound the way the script host binds it, running the fixture script.
class LuaBinderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        GlobalVar::reset();
        state = std::make_unique<engine::LuaState>();
        // Binding comes before the script runs, so the classes are in place when it names them.
        // setFile stores the text under the name that doFile then runs.
        LuaBinder::Bind(state->binder());
        state->setFile("bound_classes.lua", fixture("bound_classes.lua"));
        state->doFile("bound_classes.lua");
    }
    void TearDown() override {
        // The state goes first, so that what its objects hold is let go while the hero, the
        // globals and the UI fixture still exist.
        state.reset();
        RolePlayer::setHero(nullptr);
        GlobalVar::reset();
        UiTest::TearDown();
    }
    std::vector<engine::Value> call(const std::string& name, engine::Value::Array args = {}) {
        return state->call(name, args).value();
    }
    // The message of a script error raised by the code given.
    std::string failure(const std::string& code) {
        // Wrapping the code in a function compiles it without running it. The function is then
        // handed to errorText, which returns false and the message when the call fails; code that
        // succeeds fails the expectation here.
        state->doString("probe = function() " + code + " end");
        auto results = call("errorText", {state->doString("return probe")[0]});
        EXPECT_FALSE(results[0].asBool()) << code;
        return results[1].asText();
    }

    std::unique_ptr<engine::LuaState> state;
};

// Pins the sizes, a few positions and the uniqueness of the binding lists, so adding or moving an
// entry means updating the numbers here. The sums mirror groups within a list, for example 27 + 19
// + 1 + 5 + 9 = 61 engine classes.
TEST(LuaBinderListTest, ListsKeepTheirSizesAndOrder) {
    EXPECT_EQ(LuaBinder::ClientClasses().size(), 51u);
    EXPECT_EQ(LuaBinder::ClientClasses().front(), "LuaRpc");
    EXPECT_EQ(LuaBinder::ClientClasses()[17], "UIInterface");
    EXPECT_EQ(LuaBinder::ClientClasses()[26], "GlobalVar");
    EXPECT_EQ(LuaBinder::ClientClasses().back(), "ComponentSingleton_ViewTree");
    EXPECT_EQ(LuaBinder::EngineClasses().size(), 27u + 19u + 1u + 5u + 9u);
    EXPECT_EQ(LuaBinder::TweenClasses().size(), 11u + 3u + 1u + 22u);
    EXPECT_EQ(LuaBinder::GeneralCallbacks().size(), 14u);
    EXPECT_EQ(LuaBinder::ClientCallbacks().size(), 10u);
    EXPECT_EQ(LuaBinder::LazyTypes().size(), 58u);
    std::set<std::string_view> names;
    for (auto lists :
         {LuaBinder::ClientClasses(), LuaBinder::EngineClasses(), LuaBinder::TweenClasses(),
          LuaBinder::GeneralCallbacks(), LuaBinder::ClientCallbacks()})
        for (std::string_view name : lists) EXPECT_TRUE(names.insert(name).second) << name;
    // The lazy types go into the same set as the five lists before, so a type that is both bound
    // up front and loaded on demand counts as a duplicate.
    for (const LuaBinder::Lazy& lazy : LuaBinder::LazyTypes())
        EXPECT_TRUE(names.insert(lazy.type).second) << lazy.type;
}

TEST(LuaBinderListTest, CallbackTypesAndTheClientsClassesAreRegistered) {
    const auto& registry = engine::TypeRegistry::global();
    for (auto list : {LuaBinder::GeneralCallbacks(), LuaBinder::ClientCallbacks()})
        for (std::string_view name : list) {
            const engine::TypeInfo* type = registry.find(name);
            // An assertion rather than an expectation, because the pointer is dereferenced on the
            // next line.
            ASSERT_NE(type, nullptr) << name;
            EXPECT_EQ(type->kind(), engine::TypeKind::Callback) << name;
        }
    for (std::string_view name : {"GlobalVar", "UtilsForLua", "UtilEx", "TimeManager", "TextMgr",
                                  "GameConfigParams", "LoadManager", "LuaRpc", "ByteBuffer",
                                  "ViewTree", "AudioManager", "UIInterface", "LoadRequest"})
        EXPECT_NE(registry.find(name), nullptr) << name;
    for (std::string_view name :
         {"engine.tween.Ease", "engine.tween.TweenHandle", "engine.tween.core.Setter_Color"})
        EXPECT_NE(registry.find(name), nullptr) << name;
    // The client's own lazily loaded types all exist, so a require never finds nothing.
    for (const LuaBinder::Lazy& lazy : LuaBinder::LazyTypes()) {
        if (lazy.type.starts_with("engine.")) continue;
        EXPECT_NE(registry.find(lazy.type), nullptr) << lazy.type;
    }
    // A type passes if it has methods or fields; only one that has neither fails. The lookup is
    // dereferenced directly, so these names have to be registered.
    for (std::string_view name : {"UrlManager", "MapUtil", "GameConnection", "RolePlayer"})
        EXPECT_FALSE(registry.find(name)->methods().empty() &&
                     registry.find(name)->fields().empty())
            << name;
}

TEST_F(LuaBinderTest, BindingLogsItsTime) {
    LogCapture log;
    // A second state is bound because the fixture's own was bound in SetUp, before the capture
    // began.
    engine::LuaState other;
    LuaBinder::Bind(other.binder());
    bool logged = false;
    for (const std::string& line : log.lines)
        logged = logged || line.starts_with("Register lua type cost time: ");
    EXPECT_TRUE(logged);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(LuaBinderTest, TheFacadeIsReachableAndItsPrivateOperationsAreNot) {
    auto results = call("facade");
    ASSERT_EQ(results.size(), 7u);
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_TRUE(results[i].asBool()) << i;
}

TEST_F(LuaBinderTest, RolePlayerExistsOnlyOnceRequiredWithItsBasesMembers) {
    auto hero = std::make_shared<RolePlayer>();
    hero->data(PlayerData::getInstance().data());
    hero->bodyPath = "model/hero";
    RolePlayer::setHero(hero);
    // This has to run before roleAfterRequire, since the class must still be absent from the state
    // when it is checked.
    EXPECT_TRUE(call("roleBeforeRequire")[0].asBool());
    auto results = call("roleAfterRequire");
    ASSERT_EQ(results.size(), 7u);
    EXPECT_TRUE(results[0].asBool());
    EXPECT_DOUBLE_EQ(results[1].asFloat(), 12.5);
    // The script reads 12.5 back through its own binding above; comparing the native field rules
    // out a write that stayed on the Lua side.
    EXPECT_FLOAT_EQ(hero->stopMoveTime, 12.5f) << "the field write reaches the object";
    for (std::size_t i = 2; i <= 4; ++i) EXPECT_EQ(results[i].asText(), "function") << i;
    EXPECT_EQ(results[5].asText(), "model/hero");
    EXPECT_FALSE(results[6].asBool());
}

TEST_F(LuaBinderTest, CompletionMadeWithATableGetsTheTableFirst) {
    auto made = call("completeWithSelf");
    // Turns the Lua value into a native delegate, so calling it below runs the script function.
    // The function gets the table first, then the request with its path "ui/panel", then the
    // payload "custom".
    auto complete = engine::reflect::ValueTraits<LoadRequest::DownCompleteDelegate>::from(
        made.at(0), engine::TypeRegistry::global());
    auto request = std::make_shared<LoadRequest>("ui/panel", LoadFileType::BUNDLE, 1, true);
    complete(*request, std::any(engine::Value("custom")));
    auto got = state->doString("return owner.got[1], owner.got[2], owner.got[3]");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].asBool());
    EXPECT_EQ(got[1].asText(), "ui/panel");
    EXPECT_EQ(got[2].asText(), "custom");
}

TEST_F(LuaBinderTest, OverloadsAreChosenByTheirArguments) {
    auto results = call("overloads");
    ASSERT_EQ(results.size(), 2u);
    // 3661 seconds is 1 hour, 1 minute and 1 second, so no part of the time is zero. The two
    // formats must also differ, or picking the wrong overload would go unnoticed.
    EXPECT_EQ(results[0].asText(), TimeManager::FormatSecondToTime(3661));
    EXPECT_EQ(results[1].asText(), TimeManager::FormatSecondToTime(3661, false, true));
    EXPECT_NE(results[0].asText(), results[1].asText());
}

TEST_F(LuaBinderTest, PropertyAndFieldWritesReachTheNativeState) {
    auto results = call("writeProperties");
    EXPECT_EQ(GlobalVar::roleId, 42);
    EXPECT_TRUE(GlobalVar::lockMove());
    EXPECT_EQ(GlobalVar::sceneId, 3);
    EXPECT_EQ(results[0].asInt(), 42);
    EXPECT_TRUE(results[1].asBool());
    EXPECT_EQ(results[2].asInt(), GlobalVar::WIN_WIDTH);
}

TEST_F(LuaBinderTest, EngineComponentsShowTheirOwnAndInheritedMembers) {
    auto* label = add<engine::Text>("Title", {0, 0, 100, 20});
    // weak_from_this gives a pointer of a base type, so the aliasing constructor joins its
    // ownership with the Text pointer. The handle then has the Text type and shares the
    // component's lifetime.
    auto results =
        call("relabel", {engine::TypeRegistry::global().handleOf(
                            std::shared_ptr<engine::Text>(label->weak_from_this().lock(), label))});
    EXPECT_EQ(label->text(), "hello");
    EXPECT_EQ(label->fontSize(), 30);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].asText(), "Title");
    EXPECT_EQ(results[1].asInt(), 0);
    EXPECT_TRUE(results[2].asBool());
}

TEST_F(LuaBinderTest, ScriptsRegisterTheirPackProtocolsWithTheCodec) {
    // The codec is shared and gets a plain pointer to this state, so the state is lent for this
    // call and taken back below.
    LuaRpc::SetLuaState(state.get());
    auto results = call("packProtocols");
    // The key and table name are read before Dispose. The cleanup then runs ahead of the assertion
    // on the results, so a failure there cannot leave the codec pointing at a destroyed state.
    const std::uint32_t key = LuaRpc::CltLogicLuaRpc().GetPackKey();
    EXPECT_EQ(LuaRpc::CltLogicLuaRpc().PackTableName(), "C2S");
    LuaRpc::CltLogicLuaRpc().Dispose();
    LuaRpc::SetLuaState(nullptr);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].asText(), "C2S");
    EXPECT_EQ(results[1].asText(), "function");
    // The key must differ from the one for an empty list, which shows that the script's protocols
    // went into it.
    EXPECT_NE(key, LuaRpc::GetKey({}));
}

TEST_F(LuaBinderTest, BadCallsRaiseErrorsNamingClassAndMember) {
    // The cases cover a missing argument, a table where text is expected, text where a number is
    // expected, a refused field write, and an instance method called with a dot, where 1 lands in
    // the place of the object.
    const struct {
        const char* code;
        const char* names;
    } cases[] = {
        {"UtilEx.EncodeString()", "UtilEx.EncodeString"},
        {"UtilEx.EncodeString({})", "UtilEx.EncodeString"},
        {"TimeManager.FormatSecondToTime('x', 1)", "TimeManager.FormatSecondToTime"},
        {"GlobalVar.localTime = 5", "GlobalVar.localTime"},
        {"UIInterface.instance.AnimalShowState(1)", "UIInterface.AnimalShowState"},
    };
    for (const auto& c : cases)
        EXPECT_NE(failure(c.code).find(c.names), std::string::npos) << c.code;
    EXPECT_EQ(call("overloads").size(), 2u) << "the state still works";
}

TEST_F(LuaBinderTest, CallbacksOfAClosedStateAreSilentNoOps) {
    auto made = call("completeWithSelf");
    auto complete = engine::reflect::ValueTraits<LoadRequest::DownCompleteDelegate>::from(
        made.at(0), engine::TypeRegistry::global());
    // The delegate was made while the state was open and now outlives it. The log capture starts
    // after closing, so the single line counted below comes from the two calls.
    state->close();
    LogCapture log;
    auto request = std::make_shared<LoadRequest>("ui/panel", LoadFileType::BUNDLE, 1, true);
    complete(*request, std::any());
    complete(*request, std::any());
    EXPECT_EQ(log.lines.size(), 1u) << "logged once";
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(LuaBinderTest, AFollowerShowsItsOwnAndInheritedMembers) {
    // The constructor arguments 2 and 3 come back as the first two results, which ties them to the
    // values read through the binding.
    auto pet = std::make_shared<Pet>(2, 3);
    auto results = call("petFromScript", {engine::TypeRegistry::global().handleOf(pet)});
    ASSERT_EQ(results.size(), 7u);
    EXPECT_EQ(pet->curState, 1);
    EXPECT_FLOAT_EQ(results[0].asFloat(), 2);  // rang1 while moving
    EXPECT_FLOAT_EQ(results[1].asFloat(), 3);
    EXPECT_EQ(results[2].asInt(), Pet::BASE_SPEED);
    EXPECT_EQ(results[3].asInt(), 0);
    for (std::size_t i = 4; i < results.size(); ++i)
        EXPECT_EQ(results[i].asText(), "function") << i;
    pet->dispose();
}

TEST_F(LuaBinderTest, ScriptsReadTheScreenAndTheInputOfThisFrame) {
    engine::Application::setScreenSize(1024, 768);
    engine::Input::setMousePosition({12, 34});
    engine::Input::pressKey("a");
    engine::Input::pressMouseButton(0);
    auto results = call("screenAndInput");
    // Input is static, so it is reset right after the script has read it and before an assertion
    // can end the test with keys still pressed.
    engine::Input::reset();
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].asInt(), 1024);
    EXPECT_EQ(results[1].asInt(), 768);
    EXPECT_FLOAT_EQ(results[2].asFloat(), 12);
    EXPECT_TRUE(results[3].asBool());
    EXPECT_FALSE(results[4].asBool());
    EXPECT_TRUE(results[5].asBool());
}

TEST_F(LuaBinderTest, ScriptCallbacksDriveATweenAndHearItsEnd) {
    EXPECT_TRUE(call("countUp")[0].asBool());
    // Eight frames must fall inside the tween and 38 in total beyond its end. If the duration in
    // the script changes, both counts have to be checked again.
    frames(8);
    auto midway = call("counting");
    EXPECT_GT(midway[0].asFloat(), 0);
    EXPECT_LT(midway[0].asFloat(), 10);
    EXPECT_FALSE(midway[1].asBool());
    frames(30);
    auto done = call("counting");
    EXPECT_FLOAT_EQ(done[0].asFloat(), 10);
    EXPECT_TRUE(done[1].asBool());
}
