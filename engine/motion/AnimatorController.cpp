/*
 * Turns a JSON state machine into a controller that is handed out as const, so several animators
 * can share it. fromBundle leads to fromText and that to fromJson, which reads parameters, then
 * clips, then layers, because later parts name earlier ones. Names of clips, states and parameters
 * become vector indices on the way, so that the animator can index without checks. The helpers
 * throw a Fault at the first mistake; fromJson catches it, logs it and returns null, so a
 * half-read controller never gets out.
 */
#include "engine/motion/AnimatorController.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Reading stops at the first fault, which names where it is.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// For required keys. The result refers into `node` and lives only as long as it does.
const Json& member(const Json& node, const char* key, const std::string& where) {
    if (!node.is_object() || !node.contains(key)) throw Fault(where + ": no \"" + key + "\"");
    return node[key];
}

std::string text(const Json& node, const char* key, const std::string& where) {
    const Json& value = member(node, key, where);
    if (!value.is_string()) throw Fault(where + ": \"" + key + "\" is not a text");
    return value.get<std::string>();
}

// For optional keys: a missing one gives the fallback, but one that is present with another type
// is a fault.
float number(const Json& node, const char* key, const std::string& where, float fallback) {
    if (!node.contains(key)) return fallback;
    if (!node[key].is_number()) throw Fault(where + ": \"" + key + "\" is not a number");
    return node[key].get<float>();
}

const Json& list(const Json& node, const char* key, const std::string& where) {
    // Static because a reference to it is returned and must outlive the call.
    static const Json empty = Json::array();
    if (!node.contains(key)) return empty;
    if (!node[key].is_array()) throw Fault(where + ": \"" + key + "\" is not a list");
    return node[key];
}

// Gives the first match, so of two items with the same name the later one can't be reached by
// name.
template <typename T>
std::size_t indexByName(const std::vector<T>& items, const std::string& name,
                        const std::string& where) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return i;
    }
    throw Fault(where + ": unknown name \"" + name + "\"");
}

AnimatorParameterType parameterType(const std::string& type, const std::string& where) {
    if (type == "int") return AnimatorParameterType::Int;
    if (type == "float") return AnimatorParameterType::Float;
    if (type == "bool") return AnimatorParameterType::Bool;
    throw Fault(where + ": unknown parameter type \"" + type + "\"");
}

// Ties the mode to the parameter's type, so that conditionsHold can pick the member of the value
// to read without checking again. A bool takes "if" and "ifNot", an int or float the four
// comparisons.
AnimatorController::ConditionMode conditionMode(const std::string& mode, AnimatorParameterType type,
                                                const std::string& where) {
    using Mode = AnimatorController::ConditionMode;
    bool boolean = type == AnimatorParameterType::Bool;
    if (boolean && mode == "if") return Mode::If;
    if (boolean && mode == "ifNot") return Mode::IfNot;
    if (!boolean && mode == "equals") return Mode::Equals;
    if (!boolean && mode == "notEqual") return Mode::NotEqual;
    if (!boolean && mode == "greater") return Mode::Greater;
    if (!boolean && mode == "less") return Mode::Less;
    throw Fault(where + ": condition mode \"" + mode + "\" does not fit the parameter");
}

}  // namespace

// The CRC-32 of the name's bytes, read as a signed number, so about half of the hashes are
// negative: "123456789" has the CRC 0xCBF43926 and gives -873187034. Case matters.
std::int32_t AnimatorController::stringToHash(std::string_view name) {
    auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    // zlib returns an unsigned long, which can be wider than 32 bits, hence the step through
    // uint32_t.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The context is used only to say in log lines which controller failed.
std::shared_ptr<const AnimatorController> AnimatorController::fromText(std::string_view text,
                                                                       std::string_view context) {
    std::string error;
    auto json = JsonReader::parse(text, &error);
    if (!json) {
        Log::error("animator controller " + std::string(context) + ": " + error);
        return nullptr;
    }
    return fromJson(*json, context);
}

std::shared_ptr<const AnimatorController> AnimatorController::fromBundle(Bundle& bundle,
                                                                         std::string_view name) {
    auto asset = bundle.load<DataAsset>(name, AssetKind::Text);
    if (!asset) return nullptr;  // the bundle has said why
    return fromText(asset->text(), bundle.name() + "/" + std::string(name));
}

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& json,
                                                                       std::string_view context) {
    // Non-const while it is being filled; the return type makes it read-only for the callers.
    auto controller = std::make_shared<AnimatorController>();
    std::string where(context);
    try {
        for (const auto& p : list(json, "parameters", where)) {
            std::string name = text(p, "name", where + " parameter");
            // The default is a number for bools as well: 0 for false, another value for true.
            controller->parameters_.push_back(
                {name, parameterType(text(p, "type", where + " " + name), where + " " + name),
                 number(p, "default", where + " " + name, 0)});
        }
        for (const auto& c : list(json, "clips", where)) {
            Clip clip;
            clip.name = text(c, "name", where + " clip");
            std::string at = where + " clip " + clip.name;
            clip.length = number(c, "length", at, 0);
            // Written as a negation so that a NaN would be refused too. Length 0 is allowed.
            if (!(clip.length >= 0)) throw Fault(at + ": negative length");
            clip.loop = c.value("loop", false);
            for (const auto& e : list(c, "events", at)) {
                float time = number(e, "time", at + " event", 0);
                // Both ends count as inside, so a clip of length 0 can hold events at time 0 only.
                if (time < 0 || time > clip.length) throw Fault(at + ": event outside the clip");
                clip.events.push_back(
                    {time, text(e, "function", at + " event"), e.value("string", "")});
            }
            // fireEvents walks this list as it stands, so the order decides the order of the
            // calls; stable keeps events of equal time as they were written.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const Event& a, const Event& b) { return a.time < b.time; });
            controller->clips_.push_back(std::move(clip));
        }
        for (const auto& l : list(json, "layers", where)) {
            Layer layer;
            layer.name = text(l, "name", where + " layer");
            std::string at = where + " layer " + layer.name;
            for (const auto& s : list(l, "states", at)) {
                State state;
                state.name = text(s, "name", at + " state");
                state.shortNameHash = stringToHash(state.name);
                // In a layer "Base Layer" the state "idle" is found by the hash of "idle" or of
                // "Base Layer.idle". The full path tells apart states of the same name in
                // different layers.
                state.fullPathHash = stringToHash(layer.name + "." + state.name);
                // Needs the clips to be read already. The index stays right because clips_ no
                // longer changes from here on.
                state.clip = indexByName(controller->clips_, text(s, "clip", at + " " + state.name),
                                         at + " " + state.name);
                state.speed = number(s, "speed", at + " " + state.name, 1);
                // Only the class names are kept. Each animator makes its own instances in
                // setController, where an unknown name costs a warning and not the whole
                // controller.
                for (const auto& b : list(s, "behaviours", at + " " + state.name)) {
                    if (!b.is_string()) throw Fault(at + " " + state.name + ": bad behaviour");
                    state.behaviours.push_back(b.get<std::string>());
                }
                layer.states.push_back(std::move(state));
            }
            // A layer is always in some state, and defaultState must be a valid index.
            if (layer.states.empty()) throw Fault(at + ": no states");
            layer.defaultState =
                l.contains("default") ? indexByName(layer.states, text(l, "default", at), at) : 0;
            // Read after all the states of the layer, so a transition may name a state written
            // further down.
            for (const auto& t : list(l, "transitions", at)) {
                Transition transition;
                std::string from = text(t, "from", at + " transition");
                // For "any" the field keeps its initial kAnyState. A state that is itself named
                // "any" can't be given as a source.
                if (from != "any") transition.from = indexByName(layer.states, from, at);
                transition.to = indexByName(layer.states, text(t, "to", at + " transition"), at);
                // Without an exit time the -1 lets the transition go as soon as its conditions
                // hold.
                transition.exitTime = number(t, "exitTime", at, -1);
                for (const auto& c : list(t, "conditions", at)) {
                    Condition condition;
                    // Resolved before the mode, whose check needs the parameter's type.
                    condition.parameter =
                        indexByName(controller->parameters_, text(c, "parameter", at), at);
                    condition.mode = conditionMode(
                        text(c, "mode", at), controller->parameters_[condition.parameter].type, at);
                    condition.value = number(c, "value", at, 0);
                    transition.conditions.push_back(condition);
                }
                layer.transitions.push_back(std::move(transition));
            }
            controller->layers_.push_back(std::move(layer));
        }
        if (controller->layers_.empty()) throw Fault(where + ": no layers");
    } catch (const std::exception& e) {
        // Also reached by exceptions of the JSON library, such as a "loop" that is not a bool;
        // their text lacks the clip or layer name that a Fault carries.
        Log::error("animator controller " + std::string(e.what()));
        return nullptr;
    }
    return controller;
}

}  // namespace engine
