/*
 * Checks the functions that Export2Lua registers for scripts: bit operations, the error handler
 * and the GlobalExport services for files, game state and conversions. SetUp exports them into one
 * LuaState, and the tests call them from Lua code through run and one. Files are written to a
 * temporary data folder, while game state is set directly on the C++ singletons. The tests also
 * fix how failure looks to a script, which may be nil, no value at all, a default or a raised
 * error.
 */
#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Export2Lua.h"
#include "core/GlobalVar.h"
#include "core/LuaState.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/DataManager.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaScriptError.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "entities/PlayerData.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "resources/GameConfigParams.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestPackWriter.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"

namespace {

using engine::Value;

class Export2LuaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        // The reset has to come before the data folder is set, because it also resets Application.
        resetAll();
        engine::Application::setDataFolder(data.path());
        Export2Lua::Export(lua.L());
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        engine::Application::reset();
        GameConfigParams::reset();
        GlobalVar::reset();
        DataManager::reset();
        QOR_ConfigParser::reset();
        LuaState::reset();
        QOR_ConfigManager::reset();
        LogicCenter::reset();
        PlayerData::reset();
        QOR_FrameTimerManager::clear();
        engine::MainLoop::reset();
    }
    std::vector<Value> run(const std::string& code) { return lua.engine().doString(code); }
    // For code that returns exactly one value. Another count fails the test with the code as its
    // message, and an empty result gives an empty Value instead of a read past the end.
    Value one(const std::string& code) {
        auto results = run(code);
        EXPECT_EQ(results.size(), 1u) << code;
        return results.empty() ? Value() : results[0];
    }
    void writeData(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((data / name).parent_path());
        // Binary mode keeps the line ends exactly as written on every platform.
        std::ofstream(data / name, std::ios::binary) << text;
    }

    testsupport::TempFolder data;
    LuaState lua;
};

TEST_F(Export2LuaTest, BitOperationsAreUnsigned32Bit) {
    // Arguments are cut to their low 32 bits and results are never negative. 2^32 + 5 counts as 5,
    // and 3 shifted left by 31 loses its upper bit, leaving 2147483648. Shift counts wrap at 32,
    // so a shift by 32 is a shift by 0 and leaves 1. Right shifts fill with zeros: 4294967295
    // shifted by 28 is 15.
    const std::vector<std::pair<const char*, double>> cases = {
        {"BitNot(0)", 4294967295.0},        {"BitAnd(-1, 255)", 255},
        {"BitLShift(1, 31)", 2147483648.0}, {"BitLShift(1, 32)", 1},
        {"BitLShift(3, 31)", 2147483648.0}, {"BitRShift(4294967295, 28)", 15},
        {"BitRShift(-1, 0)", 4294967295.0}, {"BitOr(1, 2)", 3},
        {"BitXor(-1, 1)", 4294967294.0},    {"BitAnd(2^32 + 5, 7)", 5},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(one(std::string("return ") + call).asFloat(), expected) << call;
    // No value at all, which differs from returning nil.
    EXPECT_TRUE(run("return adb('anything')").empty());
}

TEST_F(Export2LuaTest, ErrorHandlerGivesTheTracebackAndLogsIt) {
    LogCapture log;
    const std::string text = one(R"lua(
        local function inner() error("deep trouble") end
        local ok, message = xpcall(inner, LuaErrorHandler)
        return message
    )lua")
                                 .asText();
    EXPECT_NE(text.find("deep trouble"), std::string::npos);
    EXPECT_NE(text.find("stack traceback:"), std::string::npos);
    EXPECT_NE(text.find("string:2: in function"), std::string::npos) << text;
    EXPECT_EQ(text.find("[C]: in function 'LuaErrorHandler'"), std::string::npos)
        << "level 2 leaves the handler out";
    // The handler logs once, and with the same text it returns.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], text);
}

TEST_F(Export2LuaTest, LoadCsvGivesListsOrKeyedTables) {
    // Line one holds the names, line two the types, line three is skipped and the rows begin at
    // line four. A column whose name starts with // is left out, an empty double reads as 0, and
    // TRUE counts as true.
    writeData("csv/item.csv",
              "id,name,//note,rate,ok\nint,string,string,double,boolean\nline three\n"
              "7,sword,x,1.5,true\n9,shield,y,,false\n7,axe,z,2,TRUE\n");
    EXPECT_EQ(one(R"lua(
        local t = GlobalExport.LoadCSV("csv/item.csv")
        return #t .. " " .. t[1].id .. " " .. t[2].name .. " " .. tostring(t[1]["//note"])
            .. " " .. t[1].rate .. " " .. t[2].rate .. " " .. tostring(t[3].ok)
    )lua")
                  .asText(),
              "3 7 shield nil 1.5 0 true");
    // Id 7 occurs twice, with sword and then axe, so the keyed table has two entries where the
    // list had three.
    EXPECT_EQ(one(R"lua(
        local t = GlobalExport.LoadCSV("csv/item.csv", "id")
        return t[7].name .. " " .. t[9].name .. " " .. tostring(t[7].id)
    )lua")
                  .asText(),
              "axe shield nil")
        << "the last row of a key wins; the key column is left out";
    // An unknown key column or a nil path gives nil and raises no error.
    EXPECT_TRUE(one("return GlobalExport.LoadCSV('csv/item.csv', 'nope') == nil").asBool());
    EXPECT_TRUE(one("return GlobalExport.LoadCSV(nil) == nil").asBool());
    // A file that ends after the type line is valid and gives an empty table, not nil.
    writeData("csv/empty.csv", "id\nint\n");
    EXPECT_TRUE(one("return next(GlobalExport.LoadCSV('csv/empty.csv')) == nil").asBool());
}

TEST_F(Export2LuaTest, LoadCsvStaysUnderTheDataFolderAndReportsBadFiles) {
    writeData("inside.csv", "id\nint\n\n1\n");
    // A path that leads out of the data folder gives nil, whereas a missing file inside it raises,
    // as the end of this test shows. The two outcomes must stay distinct.
    for (const char* path : {"../inside.csv", "/etc/passwd", "a/../../inside.csv"})
        EXPECT_TRUE(one(std::string("return GlobalExport.LoadCSV('") + path + "') == nil").asBool())
            << path;
    writeData("bad.csv", "id\nint\n\nseven\n");
    // Caught by hand because the message has to name the offending text, which EXPECT_THROW does
    // not check.
    try {
        run("GlobalExport.LoadCSV('bad.csv')");
        ADD_FAILURE() << "a bad field must raise";
    } catch (const engine::LuaScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("seven"), std::string::npos) << error.what();
    }
    EXPECT_THROW(run("GlobalExport.LoadCSV('missing.csv')"), engine::LuaScriptError);
}

TEST_F(Export2LuaTest, LoadFileReadsScriptFiles) {
    writeData("GameAssets/Lua/conf/a.lua", "from disk");
    const engine::Bytes pack = TestPackWriter().add("b.lua", "from pack").pack();
    LuaState::OnLuaPackLoaded(&pack, true, {});
    // Names are relative to GameAssets/Lua and carry no extension, and the doubled slash is
    // folded: this reads conf/a.lua.
    EXPECT_EQ(one("return GlobalExport.LoadFile('conf//a')").asText(), "from disk");
    // No such file is on disk, so the text can only come from the loaded pack.
    EXPECT_EQ(one("return GlobalExport.LoadFile('b')").asText(), "from pack");
    EXPECT_TRUE(run("return GlobalExport.LoadFile('none')").empty());
    EXPECT_TRUE(run("return GlobalExport.LoadFile('../../etc/passwd')").empty());
}

TEST_F(Export2LuaTest, GameStateServices) {
    GameConfigParams::setParam("lang", "en");
    EXPECT_EQ(one("return GlobalExport.GetGameConfigParam('lang')").asText(), "en");
    // An unknown parameter gives empty text, so scripts can join it without a nil check.
    EXPECT_EQ(one("return GlobalExport.GetGameConfigParam('absent')").asText(), "");
    EXPECT_EQ(one("return GlobalExport.GetCurScene()").asInt(), 0) << "no world";
    auto* world = engine::GameObject::create("GameWorld")->addComponent<GameWorld>();
    world->init();
    world->currSceneId = 1203;  // the scene the world has entered
    EXPECT_EQ(one("return GlobalExport.GetCurScene()").asInt(), 1203);
    EXPECT_EQ(one("return GlobalExport.GetConnId()").asInt(), 0);

    const std::int64_t before = GlobalVar::serverTime();
    // After the reset the server time equals the local time, so setting it 30 ahead moves it by
    // 30. The tolerance of 1 covers a second that turns over between the two reads.
    run("GlobalExport.SetServerTime(" + std::to_string(GlobalVar::localTime() + 30) + ")");
    EXPECT_NEAR(static_cast<double>(GlobalVar::serverTime() - before), 30, 1);
}

TEST_F(Export2LuaTest, TheHerosAttributesComeFromTheGameSyncState) {
    GlobalVar::roleId = 77;
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(3)").asInt(), 0) << "no such actor";
    // Sent before the hero's entity exists: the own player's data, then a pending record.
    LogicCenter& sync = LogicCenter::Instance();
    sync.localPlayerId = 77;
    auto hero = PlayerData::getInstance().data();
    hero->setAttrValue(2, 30);
    hero->setAttrValue(56, 9);
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(2)").asInt(), 30);
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(56)").asInt(), 9);
    // Index 56 is the last that holds a value; from 57 on, and below 0, the answer is 0 and not an
    // error.
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(57)").asInt(), 0) << "past the end";
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(-1)").asInt(), 0);
    sync.addPreCreateData(78, AnKind::PLAYER)->setAttrValue(2, 41);
    // 78 is not the local player, so this value can only come from the pending record.
    GlobalVar::roleId = 78;
    EXPECT_EQ(one("return GlobalExport:GetAbilByIndex(2)").asInt(), 41);
}

TEST_F(Export2LuaTest, NpcListKeepsTheSpawnTablesOrder) {
    QOR_ConfigManager::getInstance().putTable("npc_spawn_cfg", engine::Json::parse(R"([
        {"protoid": 100300, "sceneid": 10}, {"protoid": 100100, "sceneid": 10},
        {"protoid": 99999, "sceneid": 10}, {"protoid": 100200, "sceneid": 10},
        {"protoid": 100100, "sceneid": 10}, {"protoid": 100400, "sceneid": 11}])"));
    // The scene number 10.7 is cut to 10. Of its five rows, 99999 is left out and the second
    // 100100 is dropped as a duplicate; the rest keep the table's order and are not sorted.
    EXPECT_EQ(one("return table.concat(GlobalExport.GetNpcList(10.7), ',')").asText(),
              "100300,100100,100200");
    // A scene without rows gives an empty table, so a script can loop over it directly.
    EXPECT_TRUE(one("local t = GlobalExport.GetNpcList(99) return type(t) == 'table' and "
                    "next(t) == nil")
                    .asBool());
}

TEST_F(Export2LuaTest, ConversionsAndChecks) {
    // The value is returned as text because a Lua number, a double, cannot hold 2^64 - 1 exactly.
    EXPECT_EQ(one("return GlobalExport.ConvertUInt64String('ffffffffffffffff')").asText(),
              "18446744073709551615");
    EXPECT_EQ(one("return GlobalExport.ConvertUInt64String('0x1F')").asText(), "31");
    // No hexadecimal digits, no text, and 17 digits, which is 2^64 and one more than fits.
    for (const char* bad : {"'xyz'", "''", "'10000000000000000'"})
        EXPECT_THROW(run(std::string("GlobalExport.ConvertUInt64String(") + bad + ")"),
                     engine::LuaScriptError)
            << bad;
    EXPECT_NO_THROW(run("GlobalExport.TestAttack(12)"));
    // Only whole numbers are accepted; a fraction is refused, not rounded.
    EXPECT_THROW(run("GlobalExport.TestAttack(1.5)"), engine::LuaScriptError);
    EXPECT_THROW(run("GlobalExport.TestAttack('x')"), engine::LuaScriptError);
}

TEST_F(Export2LuaTest, AttributeMapsByNameAndByNumber) {
    // Each call fills a global table of the given name and returns that name; the checks below
    // read those globals.
    EXPECT_EQ(one("return GlobalExport.LoadAttributeName2IdMap('Attr')").asText(), "Attr");
    EXPECT_EQ(one("return GlobalExport.LoadAttributeId2NameMap('AttrName')").asText(), "AttrName");
    EXPECT_EQ(one("return Attr.HP .. ' ' .. Attr.temp22 .. ' ' .. Attr.AntiCriticalUPP").asText(),
              "3 49 107");
    EXPECT_EQ(one("return AttrName[0] .. ' ' .. AttrName[57] .. ' ' .. AttrName[101]").asText(),
              "None AttributeCount AttackUPP");
    // Counted with pairs, since # does not count text keys.
    EXPECT_EQ(one("local n = 0 for _ in pairs(Attr) do n = n + 1 end return n").asInt(), 58);
}

TEST_F(Export2LuaTest, RegisterFuncMakesTheTableWhenTheGlobalIsNone) {
    // The global exists but is a number, so registering has to replace it with a table before f
    // can be stored.
    run("Other = 5");
    Export2Lua::RegisterFunc(
        lua.L(), [](lua_State*) { return 0; }, "f", "Other");
    EXPECT_TRUE(one("return type(Other) == 'table' and type(Other.f) == 'function'").asBool());
    // Registering must leave the Lua stack as it found it, or leftovers would pile up with each
    // call.
    EXPECT_EQ(lua_gettop(lua.L()), 0);
}

}  // namespace
