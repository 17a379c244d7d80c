#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/CommonConfig.h"
#include "data/LanUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_RoleConfigUtil.h"
#include "data/TextMgr.h"
#include "engine/lua/LuaState.h"
#include "engine/time/Time.h"
#include "entities/records/ActorScript.h"
#include "entities/records/AnData.h"
#include "entities/records/RoleData.h"
#include "entities/records/ThingRecordHost.h"
#include "resources/StringCache.h"
#include "support/TestPackWriter.h"

// Stands in for the entity registry and the player settings: the records it holds, the hero,
// and what the records asked of it.
class FakeRecordHost : public ThingRecordHost {
  public:
    std::shared_ptr<ThingData> recordOf(std::int64_t roleId) override {
        const auto found = records.find(roleId);
        return found == records.end() ? nullptr : found->second;
    }
    RoleData* hero() override { return heroRecord.get(); }
    void onHpChanged(AnData& data) override { hpChanges.push_back({data.roleId, data.hp()}); }
    void resetAllName() override { ++nameResets; }

    std::unordered_map<std::int64_t, std::shared_ptr<ThingData>> records;
    std::shared_ptr<RoleData> heroRecord;
    std::vector<std::pair<std::int64_t, std::int32_t>> hpChanges;
    int nameResets = 0;
};

// Fresh tables, texts, globals and clocks for each test; a real script machine whose
// "ActorFunc.GetConf" answers from a table the test fills and whose "CS2LuaEvent" notes each
// event as its arguments joined by "|".
class RecordFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset starts the manual clock at 0.
        engine::Time::useManualClock();
        resetAll();
        engine::Time::setMaximumDeltaTime(1000);
        lua = std::make_unique<engine::LuaState>();
        lua->doString(R"(
            ActorFunc = {}
            confCalls = {}
            confAnswers = {}
            events = {}
            local function joined(...)
                local parts = {}
                for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                return table.concat(parts, "|")
            end
            function ActorFunc.GetConf(...)
                local key = joined(...)
                confCalls[#confCalls + 1] = key
                local answer = confAnswers[key]
                if answer == nil then return end
                return unpack(answer, 1, answer.n)
            end
            function CS2LuaEvent(...) events[#events + 1] = joined(...) end
        )");
        MsgUtil::setScriptCall([this](std::string_view function, const engine::Value::Array& args) {
            lua->call(function, args);
        });
        ActorScript::setCall([this](std::string_view function, const engine::Value::Array& args) {
            return lua->call(function, args);
        });
        host = std::make_shared<FakeRecordHost>();
        ThingRecordHost::install(host);
    }

    void TearDown() override {
        resetAll();
        lua.reset();
    }

    static void resetAll() {
        ThingRecordHost::install(nullptr);
        ActorScript::setCall({});
        MsgUtil::reset();
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        QOR_RoleConfigUtil::reset();
        TextMgr::reset();
        LanUtil::reset();
        StringCache::reset();
        GlobalVar::reset();
        engine::Time::reset();
    }

    static void loadTables(std::initializer_list<std::pair<std::string, std::string>> tables) {
        TestPackWriter writer;
        for (const auto& [name, json] : tables) writer.add(name, json);
        const engine::Bytes pack = writer.pack();
        QOR_ConfigManager::getInstance().packArrived(&pack);
    }

    // The script answers the GetConf call whose arguments join to `key` with the Lua values
    // listed in `values` ("'a', 2").
    void answerConf(const std::string& key, const std::string& values) {
        lua->doString("confAnswers['" + key + "'] = {n = select('#', " + values + "), " + values +
                      "}");
    }

    std::vector<std::string> scriptList(const std::string& name) {
        std::vector<std::string> out;
        for (const engine::Value& v : lua->doString("return unpack(" + name + ")")) {
            out.push_back(v.asText());
        }
        return out;
    }
    std::vector<std::string> events() { return scriptList("events"); }
    std::vector<std::string> confCalls() { return scriptList("confCalls"); }

    // Makes the hero's record with that id and camp, known to the host and the globals.
    RoleData& makeHero(std::int64_t id, std::int32_t camp = 0) {
        host->heroRecord = std::make_shared<RoleData>();
        host->heroRecord->roleId = id;
        host->heroRecord->camp_id(camp);
        GlobalVar::roleId = id;
        host->nameResets = 0;
        return *host->heroRecord;
    }

    std::unique_ptr<engine::LuaState> lua;
    std::shared_ptr<FakeRecordHost> host;
};
