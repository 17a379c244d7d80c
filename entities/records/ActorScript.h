#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/Value.h"

// The script functions that records ask for configuration the scripts own. The script host
// installs the call while a script machine lives.
class ActorScript {
  public:
    // The function's results, or none when it could not be called.
    using Call = std::function<std::optional<engine::Value::Array>(
        std::string_view function, const engine::Value::Array& args)>;

    static constexpr std::string_view kGetConf = "ActorFunc.GetConf";

    // An empty call means no script machine.
    static void setCall(Call call) { call_ = std::move(call); }
    // The results of "ActorFunc.GetConf"; none without a script machine.
    static std::optional<engine::Value::Array> GetConf(const engine::Value::Array& args) {
        if (!call_) return std::nullopt;
        return call_(kGetConf, args);
    }
    // The text of a single text result; none for any other answer.
    static std::optional<std::string> GetConfText(const engine::Value::Array& args);

  private:
    static inline Call call_;
};
