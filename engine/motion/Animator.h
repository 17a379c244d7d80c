#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/motion/AnimatorController.h"
#include "engine/motion/AnimatorStateInfo.h"
#include "engine/motion/StateBehaviour.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays a state machine on its object: each frame every layer's state advances by the game
// time times the speeds, clip events crossed on the way call the operation of that name on the
// object's components (in time order), state behaviours get their update, and the first
// transition whose conditions hold moves the layer to its target at once.
class Animator : public Component {
  public:
    Animator() = default;
    // A copy plays the same controller with the same parameter values, from its default states.
    Animator(const Animator& other);

    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    // A template's animator holds its state machine inline, in the controller's own format, in
    // the field "controller"; a faulty one is refused with an error and none is set.
    void readFields(const ComponentFields& fields) override;

    // Unknown names (and a value of another type) get a warning and change nothing; reads of
    // them give 0 / false.
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    // Moves a layer (-1: the first layer that has the state) to the state with that short-name
    // or full-path hash, at a normalised time. An unknown state gets a warning.
    void play(std::int32_t stateHash, int layer = -1, float normalizedTime = 0);
    void play(std::string_view stateName, int layer = -1, float normalizedTime = 0);

    // 0 freezes every layer where it is.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    // There is no root motion here; the flag is kept for callers that switch it off.
    bool applyRootMotion() const { return applyRootMotion_; }
    void setApplyRootMotion(bool apply) { applyRootMotion_ = apply; }

    int layerCount() const { return static_cast<int>(layers_.size()); }
    // Empty information without a controller or for a layer out of range.
    AnimatorStateInfo currentStateInfo(int layer = 0) const;

    // Advances every layer by seconds of game time (Update does it each frame).
    void advance(float seconds);

  protected:
    void Update() override;

  private:
    struct Value {
        int i = 0;
        float f = 0;
        bool b = false;
    };
    struct LayerState {
        std::size_t state = 0;
        float time = 0;       // seconds into the state
        float eventTime = 0;  // events up to here have been fired
        unsigned generation = 0;
        // Per state of the layer, in the controller's order.
        std::vector<std::vector<std::unique_ptr<StateBehaviour>>> behaviours;
    };

    const AnimatorController::State& stateOf(const LayerState& layer, int index) const;
    const AnimatorController::Clip& clipOf(const AnimatorController::State& state) const;
    AnimatorStateInfo info(int layer) const;
    // The parameter, or null with a warning when there is none of that name and type.
    Value* parameter(std::string_view name, AnimatorParameterType type);
    const Value* parameter(std::string_view name, AnimatorParameterType type) const;
    void enter(int layer, std::size_t state, float normalizedTime);
    void exitCurrent(int layer);
    void fireEvents(int layer, float from, float to);
    bool conditionsHold(const AnimatorController::Transition& transition) const;
    void takeTransition(int layer);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    std::vector<LayerState> layers_;
    float speed_ = 1;
    bool applyRootMotion_ = false;
    // Counts controller changes: callbacks may swap the controller under a running update.
    unsigned epoch_ = 0;
};

}  // namespace engine
