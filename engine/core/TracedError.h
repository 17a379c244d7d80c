#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A failure that carries the stack where it happened (a script's traceback), so that whoever
// catches it can log both.
class TracedError : public std::runtime_error {
  public:
    TracedError(std::string message, std::string traceback)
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
