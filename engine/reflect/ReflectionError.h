#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A reflected call that cannot go ahead: wrong arguments, a destroyed object, an unknown member.
class ReflectionError : public std::runtime_error {
  public:
    explicit ReflectionError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
