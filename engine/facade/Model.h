#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Named data holders (proxies) of the facade.
class Model {
  public:
    void registerProxy(std::string name, std::any proxy);
    // Null when no proxy has that name.
    const std::any* retrieveProxy(std::string_view name) const;
    bool removeProxy(std::string_view name);

  private:
    std::map<std::string, std::any, std::less<>> proxies_;
};

}  // namespace engine
