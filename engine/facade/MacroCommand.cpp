/*
 * Collects the sub-command factories anew on each run, then executes them.
 */
#include "engine/facade/MacroCommand.h"

namespace engine {

void MacroCommand::execute(const Notification& notification) {
    subCommands_.clear();
    initializeMacroCommand();
    // Moved out so that adding a sub-command during the loop cannot disturb it.
    auto subCommands = std::move(subCommands_);
    for (const auto& factory : subCommands) factory()->execute(notification);
}

void MacroCommand::addSubCommand(CommandFactory factory) {
    subCommands_.push_back(std::move(factory));
}

}  // namespace engine
