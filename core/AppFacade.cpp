/*
 * Wires notification names to the commands that handle them. initializeController registers
 * StartUpCommand for "START_UP" and PlayerCommand for the names in the table; startup then sends
 * "START_UP", which is what sets the first of these going. Both places spell that name out, so
 * they must change together.
 */
#include "core/AppFacade.h"

#include <array>

#include "core/StartUpCommand.h"
#include "entities/PlayerCommand.h"

namespace {

// Names PlayerCommand is registered for. The array's size is fixed at 20: a name removed without
// lowering it leaves a null pointer at the end, which registerMultiCommand would pass on as a
// name.
constexpr std::array<const char*, 20> kPlayerNotifications = {"PLAYER_MOVE",
                                                              "UPDATE_PLAYER_SKILL_LIST",
                                                              "S_SCENE_CHANGE",
                                                              "PICK_UP_DROP",
                                                              "S_FLY_SHOE",
                                                              "PLAYER_MAP_JUMP",
                                                              "PLAYER_STOP",
                                                              "PLAYER_START_COLLECT",
                                                              "CHECK_DOWN_LOAD",
                                                              "GET_DOWN_LOAD",
                                                              "PLAYER_INTERUPT_COLLECT",
                                                              "PLAYER_END_COLLECT",
                                                              "S_VIP_GIFT",
                                                              "S_VIP_INFO",
                                                              "PLAYER_REVIVE",
                                                              "PLAYER_ON_MOUNT",
                                                              "PLAYER_OFF_MOUNT",
                                                              "REMOVE_BUFF_SORT",
                                                              "ADD_ONE_BUFF",
                                                              "PLAYER_ATTACK"};

}  // namespace

AppFacade& AppFacade::getInstance() {
    return engine::Facade::instance<AppFacade>();
}

void AppFacade::reset() {
    engine::Facade::reset();
}

void AppFacade::startup() {
    sendNotification("START_UP");
}

// Registers the same factory under each name in turn; an empty span registers nothing.
void AppFacade::registerMultiCommand(const engine::CommandFactory& type,
                                     std::span<const char* const> notificationName) {
    for (const char* name : notificationName) registerCommand(name, type);
}

void AppFacade::initializeController() {
    // The base class does its own set-up before the client's commands are added.
    engine::Facade::initializeController();
    registerCommand<StartUpCommand>("START_UP");
    registerMultiCommand(engine::commandFactory<PlayerCommand>(), kPlayerNotifications);
}
