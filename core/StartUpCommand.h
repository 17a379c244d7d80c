#pragma once

#include "engine/facade/MacroCommand.h"

// The start-up macro: its one sub-command prepares nothing yet.
class StartUpCommand : public engine::MacroCommand {
  protected:
    void initializeMacroCommand() override;
};
