#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/JsonReader.h"

namespace engine {

class Bundle;

enum class AnimatorParameterType { Int, Float, Bool };

// A state machine asset, shared by the animators that play it. Read from our JSON format:
//   {"parameters": [{"name": "action", "type": "int", "default": 0}],
//    "clips": [{"name": "run", "length": 0.8, "loop": true,
//               "events": [{"time": 0.4, "function": "OnStep", "string": "left"}]}],
//    "layers": [{"name": "Base Layer", "default": "idle",
//                "states": [{"name": "idle", "clip": "idle", "speed": 1,
//                            "behaviours": ["Hero2Idle"]}],
//                "transitions": [{"from": "idle", "to": "run", "exitTime": 0.9,
//                                 "conditions": [{"parameter": "action", "mode": "equals",
//                                                 "value": 1}]}]}]}
// "from" may be "any" (any state but the target). Condition modes: "equals", "notEqual",
// "greater", "less" for numbers; "if", "ifNot" for bools. Clip event times are in seconds.
class AnimatorController {
  public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Int;
        float defaultValue = 0;
    };
    struct Event {
        float time = 0;
        std::string function;
        std::string text;
    };
    struct Clip {
        std::string name;
        float length = 0;
        bool loop = false;
        std::vector<Event> events;  // by time
    };
    enum class ConditionMode { Equals, NotEqual, Greater, Less, If, IfNot };
    struct Condition {
        std::size_t parameter = 0;
        ConditionMode mode = ConditionMode::Equals;
        float value = 0;
    };
    struct Transition {
        static constexpr std::size_t kAnyState = static_cast<std::size_t>(-1);
        std::size_t from = kAnyState;
        std::size_t to = 0;
        float exitTime = -1;  // normalised; below 0 for none
        std::vector<Condition> conditions;
    };
    struct State {
        std::string name;
        std::int32_t shortNameHash = 0;
        std::int32_t fullPathHash = 0;
        std::size_t clip = 0;
        float speed = 1;
        std::vector<std::string> behaviours;
    };
    struct Layer {
        std::string name;
        std::size_t defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> transitions;
    };

    // Null with an error line naming `context` and what is wrong.
    static std::shared_ptr<const AnimatorController> fromJson(const Json& json,
                                                              std::string_view context);
    static std::shared_ptr<const AnimatorController> fromText(std::string_view text,
                                                              std::string_view context);
    // The text asset of that name in the bundle.
    static std::shared_ptr<const AnimatorController> fromBundle(Bundle& bundle,
                                                                std::string_view name);

    // The hash that names states and parameters ("Base Layer.idle" for a full path).
    static std::int32_t stringToHash(std::string_view name);

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<Clip>& clips() const { return clips_; }
    const std::vector<Layer>& layers() const { return layers_; }
    // Index of the parameter, or -1.
    int parameterIndex(std::string_view name) const;

  private:
    std::vector<Parameter> parameters_;
    std::vector<Clip> clips_;
    std::vector<Layer> layers_;
};

}  // namespace engine
