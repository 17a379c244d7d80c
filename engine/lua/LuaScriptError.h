#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A script failed: its own message and the script stack at the point of failure.
class LuaScriptError : public std::runtime_error {
  public:
    LuaScriptError(std::string message, std::string traceback)
        : std::runtime_error(message),
          message_(std::move(message)),
          traceback_(std::move(traceback)) {}

    const std::string& message() const { return message_; }
    const std::string& traceback() const { return traceback_; }

  private:
    std::string message_;
    std::string traceback_;
};

}  // namespace engine
