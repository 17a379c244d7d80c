#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The operating system's name lookup. Blocks the caller until the system answers.
class HostResolver {
  public:
    // The host's addresses as text, in the system's order, each once; empty when the name
    // does not resolve.
    static std::vector<std::string> resolve(std::string_view host);
    static bool isIPv6(std::string_view address);
};

}  // namespace engine
