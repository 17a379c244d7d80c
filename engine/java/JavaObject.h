#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/java/JavaValue.h"

namespace engine {

// A handle to a Java object or, made with forClass, to a class for static calls. Calls go to
// the installed Java side and throw JavaException for Java exceptions and for results of another
// kind than asked; calls on a null object throw too.
class JavaObject {
  public:
    JavaObject() = default;
    explicit JavaObject(JavaRef ref) : ref_(std::move(ref)) {}
    static JavaObject forClass(std::string className);

    bool isNull() const { return ref_.isNull() && !isClass_; }
    const JavaRef& ref() const { return ref_; }
    const std::string& className() const { return ref_.className; }

    void call(std::string_view method, const JavaArgs& args = {}) const;
    bool callBool(std::string_view method, const JavaArgs& args = {}) const;
    int callInt(std::string_view method, const JavaArgs& args = {}) const;
    // Absent for a Java null.
    std::optional<std::string> callString(std::string_view method, const JavaArgs& args = {}) const;
    // A null object for a Java null.
    JavaObject callObject(std::string_view method, const JavaArgs& args = {}) const;

    // Throws when the class has no such method (the bridge's method probe).
    std::int64_t methodId(std::string_view method) const;

    JavaValue getField(std::string_view field) const;
    JavaObject getObjectField(std::string_view field) const;
    void setField(std::string_view field, const JavaValue& value) const;

  private:
    JavaValue invoke(std::string_view method, const JavaArgs& args) const;
    void requireTarget(std::string_view what) const;

    JavaRef ref_;
    bool isClass_ = false;
};

}  // namespace engine
