#pragma once

#include <any>
#include <string>
#include <utility>

namespace engine {

// A named message of the facade with an optional body of any type.
class Notification {
  public:
    explicit Notification(std::string name, std::any body = {}, std::string type = {})
        : name_(std::move(name)), body_(std::move(body)), type_(std::move(type)) {}

    const std::string& name() const { return name_; }
    const std::any& body() const { return body_; }
    bool hasBody() const { return body_.has_value(); }
    const std::string& type() const { return type_; }

  private:
    std::string name_;
    std::any body_;
    std::string type_;
};

}  // namespace engine
