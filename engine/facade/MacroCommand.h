#pragma once

#include <vector>

#include "engine/facade/Command.h"

namespace engine {

// Runs its sub-commands in the order they were added, a fresh instance of each, with the same
// notification. Sub-commands are added in initializeMacroCommand.
class MacroCommand : public Command {
  public:
    void execute(const Notification& notification) final;

  protected:
    virtual void initializeMacroCommand() = 0;
    void addSubCommand(CommandFactory factory);
    template <typename T>
    void addSubCommand() {
        addSubCommand(commandFactory<T>());
    }

  private:
    std::vector<CommandFactory> subCommands_;
};

}  // namespace engine
