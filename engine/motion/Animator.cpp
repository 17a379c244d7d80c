/*
 * Runs the layers of a shared, read-only controller and keeps the per-object part here: state
 * index, clock, behaviour instances and parameter values. setController builds that part and
 * enters the default states; advance then takes the layers in order, moving the clock, firing
 * crossed events, updating behaviours and trying transitions. These steps call out to code that
 * may call play or setController in the middle of a loop. So epoch_ marks a controller change and
 * a layer's generation marks a state entry, and advance and fireEvents compare them after
 * callbacks before going on.
 */
#include "engine/motion/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

const ComponentRegistration<Animator> registrationAnimator(ComponentModule::EngineCore,
                                                           "engine.Animator");

namespace {

// Events exactly at the start point of a state fire.
constexpr float kBeforeStart = 1e-6f;
// A very short looping clip fires at most this many cycles of events per update.
constexpr long kMaxCyclesPerUpdate = 64;

}  // namespace

Animator::Animator(const Animator& other)
    : Component(other), speed_(other.speed_), applyRootMotion_(other.applyRootMotion_) {
    // Builds fresh behaviour instances for the copy, since the unique_ptrs of the other animator
    // can't be shared.
    setController(other.controller_);
    // Has to follow setController, which fills values_ with the defaults. The onStateEnter calls
    // made in there still see those defaults.
    values_ = other.values_;
}

void Animator::readFields(const ComponentFields& fields) {
    if (!fields.has("controller")) return;
    if (auto controller = AnimatorController::fromText(fields.json()["controller"].dump(),
                                                       gameObject()->name() + ": controller"))
        setController(std::move(controller));
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    // The old states exit while controller_ still points to the old controller, because info()
    // reads their clips through it.
    for (int i = 0; i < layerCount(); ++i) exitCurrent(i);
    controller_ = std::move(controller);
    ++epoch_;
    values_.clear();
    layers_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) {
        // The default goes into all three members and the parameter's type later picks one: 2.5
        // gives i = 2, f = 2.5, b = true.
        values_.push_back({static_cast<int>(p.defaultValue), p.defaultValue, p.defaultValue != 0});
    }
    layers_.resize(controller_->layers().size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const auto& states = controller_->layers()[i].states;
        for (const auto& state : states) {
            std::vector<std::unique_ptr<StateBehaviour>> made;
            for (const auto& name : state.behaviours) {
                auto behaviour = StateBehaviour::create(name);
                if (behaviour) {
                    made.push_back(std::move(behaviour));
                } else {
                    Log::warning("animator: no state behaviour class named " + name);
                }
            }
            // Pushed even when empty, so that behaviours keeps the same indices as the
            // controller's states.
            layers_[i].behaviours.push_back(std::move(made));
        }
        // A new layer has generation 0, so enter calls onStateEnter even when the default state is
        // index 0, the value the layer starts with.
        enter(static_cast<int>(i), controller_->layers()[i].defaultState, 0);
    }
}

const AnimatorController::State& Animator::stateOf(const LayerState& layer, int index) const {
    return controller_->layers()[index].states[layer.state];
}

const AnimatorController::Clip& Animator::clipOf(const AnimatorController::State& state) const {
    return controller_->clips()[state.clip];
}

Animator::Value* Animator::parameter(std::string_view name, AnimatorParameterType type) {
    return const_cast<Value*>(std::as_const(*this).parameter(name, type));
}

const Animator::Value* Animator::parameter(std::string_view name,
                                           AnimatorParameterType type) const {
    // Without a controller the index is -1 too, so getters and setters then warn and do nothing
    // else.
    int index = controller_ ? controller_->parameterIndex(name) : -1;
    if (index < 0 || controller_->parameters()[index].type != type) {
        Log::warning("animator on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                     ": no parameter " + std::string(name) + " of that type");
        return nullptr;
    }
    // Points into values_, so it must not be kept across setController, which refills the vector.
    return &values_[index];
}

void Animator::setInteger(std::string_view name, int value) {
    if (auto* v = parameter(name, AnimatorParameterType::Int)) v->i = value;
}
int Animator::getInteger(std::string_view name) const {
    const auto* v = parameter(name, AnimatorParameterType::Int);
    return v ? v->i : 0;
}
void Animator::setFloat(std::string_view name, float value) {
    if (auto* v = parameter(name, AnimatorParameterType::Float)) v->f = value;
}
float Animator::getFloat(std::string_view name) const {
    const auto* v = parameter(name, AnimatorParameterType::Float);
    return v ? v->f : 0;
}
void Animator::setBool(std::string_view name, bool value) {
    if (auto* v = parameter(name, AnimatorParameterType::Bool)) v->b = value;
}
bool Animator::getBool(std::string_view name) const {
    const auto* v = parameter(name, AnimatorParameterType::Bool);
    return v && v->b;
}

void Animator::play(std::string_view stateName, int layer, float normalizedTime) {
    play(AnimatorController::stringToHash(stateName), layer, normalizedTime);
}

// Tries the layers in order and stops at the first match. A layer number out of range matches
// nothing and ends in the warning.
void Animator::play(std::int32_t stateHash, int layer, float normalizedTime) {
    for (int i = 0; i < layerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        const auto& states = controller_->layers()[i].states;
        for (std::size_t s = 0; s < states.size(); ++s) {
            if (states[s].shortNameHash != stateHash && states[s].fullPathHash != stateHash) {
                continue;
            }
            // Playing the state the layer is already in only moves its clock: no onStateExit here,
            // and enter skips onStateEnter to match.
            if (layers_[i].state != s) exitCurrent(i);
            enter(i, s, normalizedTime);
            return;
        }
    }
    Log::warning("animator: no state with hash " + std::to_string(stateHash) + " to play");
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return info(layer);
}

AnimatorStateInfo Animator::info(int layer) const {
    const auto& state = stateOf(layers_[layer], layer);
    const auto& clip = clipOf(state);
    AnimatorStateInfo result;
    result.fullPathHash = state.fullPathHash;
    result.shortNameHash = state.shortNameHash;
    result.length = clip.length;
    result.loop = clip.loop;
    float time = layers_[layer].time;
    // Not wrapped for looping clips: 2 s into a 0.8 s clip gives 2.5. A clip of length 0 counts as
    // finished once some time has passed, which lets exit times on it be reached.
    result.normalizedTime = clip.length > 0 ? time / clip.length : (time > 0 ? 1.0f : 0.0f);
    return result;
}

void Animator::enter(int layer, std::size_t state, float normalizedTime) {
    auto& runtime = layers_[layer];
    // Generation 0 means the layer was never entered, so its first state counts as new whatever
    // its index.
    bool entering = runtime.state != state || runtime.generation == 0;
    runtime.state = state;
    float length = clipOf(stateOf(runtime, layer)).length;
    // Negative start points become 0; 1.5 on a 0.8 s clip starts at 1.2 s.
    runtime.time = std::max(0.0f, normalizedTime) * length;
    runtime.eventTime = runtime.time - kBeforeStart;
    // Counted for a restart of the same state too, so that a running advance or fireEvents notices
    // that the clock was moved.
    ++runtime.generation;
    if (!entering) return;
    auto stateInfo = info(layer);
    for (auto& behaviour : runtime.behaviours[state])
        behaviour->onStateEnter(*this, stateInfo, layer);
}

// Tells the behaviours only; the layer still holds the old state, so the caller must go on to
// enter another or drop the layers.
void Animator::exitCurrent(int layer) {
    auto& runtime = layers_[layer];
    auto stateInfo = info(layer);
    for (auto& behaviour : runtime.behaviours[runtime.state]) {
        behaviour->onStateExit(*this, stateInfo, layer);
    }
}

void Animator::Update() {
    advance(static_cast<float>(Time::deltaTime()));
}

void Animator::advance(float seconds) {
    // Kept alive for this update, whatever the callbacks do with the controller.
    auto controller = controller_;
    // A controller change rebuilds layers_ and leaves `runtime` dangling, so after callbacks the
    // epoch is tested before `runtime` is read again.
    unsigned epoch = epoch_;
    for (int i = 0; i < layerCount(); ++i) {
        auto& runtime = layers_[i];
        unsigned generation = runtime.generation;
        float step = seconds * speed_ * stateOf(runtime, i).speed;
        // With a step of 0 or less the clock stands still, but behaviours still update and
        // transitions are still tried.
        if (step > 0) {
            float from = runtime.eventTime;
            runtime.time += step;
            // Set before the events fire: if a receiver calls play, the times written by enter
            // must stay and not be overwritten afterwards.
            runtime.eventTime = runtime.time;
            fireEvents(i, from, runtime.time);
            if (epoch_ != epoch) return;
        }
        // A layer that an event moved gets no behaviour update and no transition until the next
        // advance.
        if (runtime.generation != generation || isDestroying()) continue;
        auto stateInfo = info(i);
        for (auto& behaviour : runtime.behaviours[runtime.state]) {
            behaviour->onStateUpdate(*this, stateInfo, i);
            if (epoch_ != epoch) return;
            if (runtime.generation != generation) break;
        }
        // Tried only if the state was not re-entered meanwhile, against the clock just advanced.
        if (runtime.generation == generation) takeTransition(i);
        if (epoch_ != epoch) return;
    }
}

// Fires the events in the window after `from` up to and including `to`, so one lying on the border
// of two updates fires once. With a looping 0.8 s clip, an event at 0.4 and a window of 0.7 to
// 1.3, cycles 0 and 1 are searched: 0.4 is too early, 1.2 fires.
void Animator::fireEvents(int layer, float from, float to) {
    auto& runtime = layers_[layer];
    // Stays valid if a receiver swaps the controller, because advance holds a shared pointer to
    // it.
    const auto& clip = clipOf(stateOf(runtime, layer));
    if (clip.events.empty()) return;
    unsigned generation = runtime.generation;
    unsigned epoch = epoch_;
    long firstCycle = 0, lastCycle = 0;
    if (clip.loop && clip.length > 0) {
        lastCycle = static_cast<long>(std::floor(to / clip.length));
        // `from` lies just below 0 after a start at 0 and would otherwise give cycle -1. The cap
        // drops the oldest cycles: with lastCycle 100 the search begins at 37 at the earliest.
        firstCycle = std::max(static_cast<long>(std::floor(std::max(from, 0.0f) / clip.length)),
                              lastCycle - kMaxCyclesPerUpdate + 1);
    }
    for (long cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        for (const auto& event : clip.events) {
            float at = cycle * clip.length + event.time;
            if (at <= from || at > to) continue;
            if (!gameObject()->sendMessage(event.function, event.text)) {
                Log::warning("animation event " + event.function + " of " + clip.name +
                             " has no receiver on " + gameObject()->name());
            }
            // The receiver may have changed the machine, moved the layer to another state or
            // destroyed the object.
            if (epoch_ != epoch || runtime.generation != generation || isDestroying()) return;
        }
    }
}

// The conditions are joined by "and"; a transition without conditions holds at once.
bool Animator::conditionsHold(const AnimatorController::Transition& transition) const {
    using Mode = AnimatorController::ConditionMode;
    for (const auto& c : transition.conditions) {
        const Value& v = values_[c.parameter];
        bool isInt = controller_->parameters()[c.parameter].type == AnimatorParameterType::Int;
        // For a bool this number goes unused, since the loader allows it only If and IfNot, which
        // read b.
        float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case Mode::Equals:
                holds = number == c.value;
                break;
            case Mode::NotEqual:
                holds = number != c.value;
                break;
            case Mode::Greater:
                holds = number > c.value;
                break;
            case Mode::Less:
                holds = number < c.value;
                break;
            case Mode::If:
                holds = v.b;
                break;
            case Mode::IfNot:
                holds = !v.b;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// The order of the list is the priority: the first transition that passes is taken and the rest
// are not looked at.
void Animator::takeTransition(int layer) {
    const auto& runtime = layers_[layer];
    float normalized = info(layer).normalizedTime;
    for (const auto& transition : controller_->layers()[layer].transitions) {
        // An any-state transition leaves out its own target; otherwise it would restart that state
        // on each update while its conditions hold.
        bool fromHere = transition.from == runtime.state ||
                        (transition.from == AnimatorController::Transition::kAnyState &&
                         transition.to != runtime.state);
        if (!fromHere) continue;
        // Loops keep counting up, so an exit time of 0.9 is also met at 1.2, in the second cycle.
        if (transition.exitTime >= 0 && normalized < transition.exitTime) continue;
        if (!conditionsHold(transition)) continue;
        unsigned epoch = epoch_;
        std::size_t target = transition.to;
        exitCurrent(layer);
        // If an onStateExit swapped the controller, the layers already stand in the new default
        // states and `target` is an index into the old one.
        if (epoch_ == epoch) enter(layer, target, 0);
        return;
    }
}

}  // namespace engine
