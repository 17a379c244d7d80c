#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// Fields of a form POST, sent in the order they were added.
class WebForm {
  public:
    void add(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    // "name=value&..." with form escaping.
    std::string encode() const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace engine
