/*
 * Builds the start-up macro by registering InitProxyCommand, its single sub-command.
 */
#include "core/StartUpCommand.h"

#include "core/InitProxyCommand.h"

void StartUpCommand::initializeMacroCommand() {
    addSubCommand<InitProxyCommand>();
}
