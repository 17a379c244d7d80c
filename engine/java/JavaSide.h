#pragma once

#include <cstdint>
#include <string_view>

#include "engine/java/JavaValue.h"

namespace engine {

// What answers Java calls: the device's Java world, the desktop stand-in, or a test's fake.
// Every operation may throw JavaException. Answers to the game go back as messages through
// JavaBridge::sendMessage.
class JavaSide {
  public:
    virtual ~JavaSide() = default;

    // A method of an object, or of the class itself when `target` is null.
    virtual JavaValue call(const JavaRef& target, std::string_view className,
                           std::string_view method, const JavaArgs& args) = 0;
    // The method's identifier; throws when the class has no such method.
    virtual std::int64_t methodId(std::string_view className, std::string_view method) = 0;
    // A field of an object, or a static field when `target` is null.
    virtual JavaValue getField(const JavaRef& target, std::string_view className,
                               std::string_view field) = 0;
    virtual void setField(const JavaRef& target, std::string_view className, std::string_view field,
                          const JavaValue& value) = 0;
};

}  // namespace engine
