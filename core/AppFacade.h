#pragma once

#include <span>
#include <string>

#include "engine/facade/Command.h"
#include "engine/facade/Facade.h"

// The client's facade: maps the start-up and player notifications to their commands.
class AppFacade : public engine::Facade {
  public:
    static AppFacade& getInstance();
    // Forgets the facade; the next getInstance builds a new one.
    static void reset();

    // Sends "START_UP" without a body.
    void startup();
    void registerMultiCommand(const engine::CommandFactory& type,
                              std::span<const char* const> notificationName);

  protected:
    void initializeController() override;
};
