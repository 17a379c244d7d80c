#include "world/LogicCenter.h"

#include <memory>

#include "core/MsgUtil.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "resources/GameConfigParams.h"

namespace {

std::unique_ptr<LogicCenter>& current() {
    static std::unique_ptr<LogicCenter> center;
    return center;
}

}  // namespace

LogicCenter& LogicCenter::Instance() {
    if (!current()) current() = std::make_unique<LogicCenter>();
    return *current();
}

void LogicCenter::reset() {
    current().reset();
}

void LogicCenter::Init() {
    ++initCount;
}

void LogicCenter::login(std::string name, const std::string& password) {
    if (name.find('&') == std::string::npos) name += "&" + GameConfigParams::getParam("platform");
    engine::Log::info("login " + name + " platform " + GameConfigParams::getParam("platform"));
    MsgUtil::dispatchToLua(
        {engine::Value("START_LOGIN"), engine::Value(name), engine::Value(password)});
}

void LogicCenter::onReadyForRun() {
    MsgUtil::callFunc("loadRoleFinised");
}

void LogicCenter::onSwitchScene(std::int32_t sceneId) {
    PlayerData::getInstance().data()->scene_id = sceneId;
    MsgUtil::callFunc("sceneChanged");
}
