#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/facade/Command.h"

namespace engine {

// Notification names to command factories.
class Controller {
  public:
    // Replaces an earlier command of the same name.
    void registerCommand(std::string name, CommandFactory factory);
    void removeCommand(std::string_view name);
    bool hasCommand(std::string_view name) const;
    // Runs a fresh command for the name; nothing for names without one.
    void executeCommand(const Notification& notification) const;

  private:
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    std::unordered_map<std::string, CommandFactory, Hash, std::equal_to<>> commands_;
};

}  // namespace engine
