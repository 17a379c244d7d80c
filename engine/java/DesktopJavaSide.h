#pragma once

#include <map>
#include <string>

#include "engine/java/JavaSide.h"

namespace engine {

// The Java side on desktop: answers the activity's methods as a channel SDK without a user
// interface would. Login succeeds at once with a fixed account and a fresh token, logout
// succeeds, payments fail (there is no store), photo choice is cancelled; answers go back as
// messages to the object named in the last ReInitSDK or Login call (or in the call itself).
class DesktopJavaSide : public JavaSide {
  public:
    static constexpr const char* kAccount = "desktop";

    JavaValue call(const JavaRef& target, std::string_view className, std::string_view method,
                   const JavaArgs& args) override;
    std::int64_t methodId(std::string_view className, std::string_view method) override;
    JavaValue getField(const JavaRef& target, std::string_view className,
                       std::string_view field) override;
    void setField(const JavaRef& target, std::string_view className, std::string_view field,
                  const JavaValue& value) override;

  private:
    JavaValue activityCall(std::string_view method, const JavaArgs& args);
    void answer(std::string operation, std::string text = {}) const;

    std::string sdkObject_;
    std::map<std::pair<std::int64_t, std::string>, JavaValue, std::less<>> fields_;
};

}  // namespace engine
