#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The text objects of string literals: equal literals load as one object, as the runtime
// interns them, so reference comparisons of literals hold.
class LiteralTable {
  public:
    std::shared_ptr<const std::string> intern(const std::string& text);

  private:
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> texts_;
};
