#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/facade/Notification.h"

namespace engine {

// A simple command: a fresh instance runs for each notification mapped to it.
class Command {
  public:
    virtual ~Command() = default;
    virtual void execute(const Notification& notification) = 0;

  protected:
    // Commands may send notifications of their own through the facade.
    void sendNotification(std::string name, std::any body = {}, std::string type = {});
};

using CommandFactory = std::function<std::unique_ptr<Command>()>;

template <typename T>
CommandFactory commandFactory() {
    return [] { return std::make_unique<T>(); };
}

}  // namespace engine
