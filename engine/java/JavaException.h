#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A Java exception thrown across the bridge; what() is its message.
class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
