/*
 * Owns the process's facade and passes each notification first to the controller, then to the
 * view.
 */
#include "engine/facade/Facade.h"

#include <stdexcept>

namespace engine {

std::unique_ptr<Facade> Facade::current_;

Facade& Facade::current() {
    if (!current_) install(std::unique_ptr<Facade>(new Facade));
    return *current_;
}

void Facade::reset() {
    current_.reset();
}

void Facade::install(std::unique_ptr<Facade> facade) {
    facade->initializeModel();
    facade->initializeController();
    facade->initializeView();
    // Stored only after the three hooks have run: if one throws, current_ stays as it was.
    current_ = std::move(facade);
}

void Facade::throwWrongType() {
    throw std::logic_error("a facade of another type is already in use");
}

void Facade::sendNotification(std::string name, std::any body, std::string type) {
    Notification notification(std::move(name), std::move(body), std::move(type));
    // The command finishes before observers are told, so they see the changes it made.
    controller_->executeCommand(notification);
    view_->notifyObservers(notification);
}

void Facade::registerCommand(std::string name, CommandFactory factory) {
    controller_->registerCommand(std::move(name), std::move(factory));
}

}  // namespace engine
