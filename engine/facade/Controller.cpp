/*
 * Keeps one factory per notification name and looks it up for each notification to run.
 */
#include "engine/facade/Controller.h"

namespace engine {

void Controller::registerCommand(std::string name, CommandFactory factory) {
    commands_[std::move(name)] = std::move(factory);
}

void Controller::removeCommand(std::string_view name) {
    auto found = commands_.find(name);
    if (found != commands_.end()) commands_.erase(found);
}

bool Controller::hasCommand(std::string_view name) const {
    return commands_.contains(name);
}

void Controller::executeCommand(const Notification& notification) const {
    auto found = commands_.find(notification.name());
    // A notification without a command is normal: the view's observers may still want it.
    if (found == commands_.end()) return;
    // A copy: the command may change the table while it runs.
    CommandFactory factory = found->second;
    // The command is a temporary, destroyed as soon as execute returns or throws.
    factory()->execute(notification);
}

}  // namespace engine
