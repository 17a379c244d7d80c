/*
 * Passes a command's own notification on to the facade in use, moving its arguments.
 */
#include "engine/facade/Command.h"

#include "engine/facade/Facade.h"

namespace engine {

void Command::sendNotification(std::string name, std::any body, std::string type) {
    Facade::current().sendNotification(std::move(name), std::move(body), std::move(type));
}

}  // namespace engine
