#pragma once

#include "engine/facade/Command.h"
#include "engine/facade/Notification.h"

// The client registers no proxies: the step is empty.
class InitProxyCommand : public engine::Command {
  public:
    void execute(const engine::Notification&) override {}
};
