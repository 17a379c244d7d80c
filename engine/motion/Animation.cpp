/*
 * Plays legacy clips by name. Update hands the frame time to advance, which takes each enabled
 * state through its fade, its time and its events, then starts queued clips once nothing plays.
 * The enabled flag is what counts as playing: play, crossFade and playQueued lead to it being set,
 * and halt clears it when a clip ends, fades out or is stopped. Event receivers run in the middle
 * of a step and may change the clips or destroy the object, so stepping works on copies and breaks
 * off once the object is going.
 */
#include "engine/motion/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

const ComponentRegistration<Animation> registrationAnimation(ComponentModule::EngineCore,
                                                             "engine.Animation");

namespace {

// A long frame on a short looping clip sends each event at most this many times.
constexpr long kMaxCyclesPerStep = 4;

void halt(AnimationState& state) {
    state.setEnabled(false);
    state.setTime(0);
    state.setWeight(0);
}

}  // namespace

// Shares the clips with the source but builds new states, so times, weights, layers and the queue
// do not carry over. The wrap mode has to be set before the body runs, since addClip reads it.
Animation::Animation(const Animation& other)
    : Behaviour(other),
      clip_(other.clip_),
      playAutomatically_(other.playAutomatically_),
      wrapMode_(other.wrapMode_) {
    for (const auto& state : other.states_) addClip(state->clip(), state->name());
}

WrapMode Animation::wrapModeOf(const AnimationClip& clip) const {
    if (clip.wrapMode() != WrapMode::Default) return clip.wrapMode();
    return wrapMode_ == WrapMode::Default ? WrapMode::Once : wrapMode_;
}

// Also overwrites modes that were set on single states.
void Animation::setWrapMode(WrapMode mode) {
    wrapMode_ = mode;
    for (auto& state : states_) state->setWrapMode(wrapModeOf(*state->clip()));
}

void Animation::addClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
    if (!clip) return;
    removeClip(name);
    // Worked out before the clip is moved into its state.
    WrapMode mode = wrapModeOf(*clip);
    states_.push_back(std::make_shared<AnimationState>(name, std::move(clip), mode));
}

void Animation::addClips(const AnimatorController& controller) {
    for (const auto& clip : controller.clips()) {
        auto made = std::make_shared<AnimationClip>(clip);
        if (!clip_) clip_ = made;
        addClip(std::move(made), clip.name);
    }
}

// Leaves clip_ alone, so play() without a name can add the default clip again.
void Animation::removeClip(std::string_view name) {
    std::erase_if(states_, [&](const auto& state) { return state->name() == name; });
}

AnimationState* Animation::state(std::string_view name) const {
    for (const auto& state : states_)
        if (state->name() == name) return state.get();
    return nullptr;
}

bool Animation::play(PlayMode mode) {
    if (!clip_) return false;
    // A state already under this name is played even if it holds another clip.
    if (!state(clip_->name())) addClip(clip_, clip_->name());
    return play(clip_->name(), mode);
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* chosen = state(name);
    if (!chosen) return false;
    stopOthers(*chosen, mode);
    start(*chosen);
    return true;
}

// A state already playing goes on from where it is.
void Animation::start(AnimationState& state) {
    if (!state.enabled()) state.setTime(0);
    state.setEnabled(true);
    state.setWeight(1);
    // Ends a crossfade under way, which would otherwise go on moving the weight.
    state.fadeRate_ = 0;
}

void Animation::stopOthers(const AnimationState& kept, PlayMode mode) {
    for (auto& state : states_)
        if (state.get() != &kept && (mode == PlayMode::StopAll || state->layer() == kept.layer()))
            halt(*state);
}

void Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState* chosen = state(name);
    if (!chosen) return;
    if (fadeLength <= 0) {
        play(name, mode);
        return;
    }
    // Weight per second: a fadeLength of 0.5 gives 2, so a frame of 0.1 seconds moves a weight by
    // 0.2.
    float rate = 1 / fadeLength;
    for (auto& state : states_) {
        if (state.get() == chosen || !state->enabled()) continue;
        if (mode == PlayMode::StopAll || state->layer() == chosen->layer()) {
            state->fadeTarget_ = 0;
            state->fadeRate_ = rate;
        }
    }
    // A state still playing keeps its time and fades in from its present weight, without a jump.
    if (!chosen->enabled()) {
        chosen->setTime(0);
        chosen->setWeight(0);
    }
    chosen->setEnabled(true);
    chosen->fadeTarget_ = 1;
    chosen->fadeRate_ = rate;
}

void Animation::playQueued(std::string_view name, QueueMode mode) {
    if (mode == QueueMode::PlayNow) {
        // Stops nothing: the other states play on beside it.
        if (AnimationState* chosen = state(name)) start(*chosen);
        return;
    }
    queued_.emplace_back(name);
    if (!isPlaying()) startQueued();
}

void Animation::startQueued() {
    // A name without a state makes play return false, so the loop drops it and tries the next one.
    while (!queued_.empty() && !isPlaying()) {
        std::string next = std::move(queued_.front());
        queued_.pop_front();
        play(next);
    }
}

void Animation::stop() {
    for (auto& state : states_) halt(*state);
    queued_.clear();
}

void Animation::stop(std::string_view name) {
    if (AnimationState* chosen = state(name)) halt(*chosen);
}

void Animation::rewind() {
    for (auto& state : states_) state->setTime(0);
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(),
                       [](const auto& state) { return state->enabled(); });
}

bool Animation::isPlaying(std::string_view name) const {
    AnimationState* chosen = state(name);
    return chosen && chosen->enabled();
}

void Animation::Start() {
    if (playAutomatically_) play();
}

void Animation::Update() {
    advance(static_cast<float>(Time::deltaTime()));
}

void Animation::advance(float seconds) {
    // Event receivers may add or remove clips: this step runs over the states it began with.
    auto states = states_;
    // On false the object is being destroyed, so the remaining states and the queue are not
    // touched.
    for (auto& state : states)
        if (state->enabled() && !advanceState(*state, seconds)) return;
    startQueued();
}

bool Animation::advanceState(AnimationState& state, float seconds) {
    if (state.fadeRate_ > 0) {
        float step = state.fadeRate_ * seconds;
        float weight = state.weight();
        weight = state.fadeTarget_ > weight ? std::min(weight + step, state.fadeTarget_)
                                            : std::max(weight - step, state.fadeTarget_);
        state.setWeight(weight);
        if (weight == state.fadeTarget_) state.fadeRate_ = 0;
        if (weight == 0) {
            halt(state);
            return true;
        }
    }
    float from = state.time();
    float to = from + seconds * state.speed();
    // Time is not wrapped at the clip's length, and it is set before the events so that receivers
    // see the new time.
    state.setTime(to);
    if (!fireEvents(state, from, to)) return false;
    WrapMode mode = state.wrapMode();
    // Default ends like Once here. The three modes named stay enabled past the clip's length, so
    // they hold back the queue until stopped or faded out.
    bool once =
        mode != WrapMode::Loop && mode != WrapMode::PingPong && mode != WrapMode::ClampForever;
    if (once && to >= state.length()) halt(state);
    return true;
}

// Looping clips send their events on every pass; ping-pong clips send them at the forward
// times of each pass as well.
bool Animation::fireEvents(const AnimationState& state, float from, float to) {
    // A copy, because a receiver may add events to the clip during the loop.
    std::vector<AnimatorController::Event> events = state.clip()->events();
    if (events.empty() || to <= from) return true;
    float length = state.length();
    bool loops = (state.wrapMode() == WrapMode::Loop || state.wrapMode() == WrapMode::PingPong) &&
                 length > 0;
    long first = 0, last = 0;
    if (loops) {
        // With length 2, a step from 1.5 to 4.5 covers cycles 0 to 2, and an event at 0.5 is sent
        // for 2.5 and 4.5.
        last = static_cast<long>(std::floor(to / length));
        first = std::max(static_cast<long>(std::floor(std::max(from, 0.0f) / length)),
                         last - kMaxCyclesPerStep + 1);
    }
    for (long cycle = first; cycle <= last; ++cycle) {
        for (const auto& event : events) {
            float at = static_cast<float>(cycle) * length + event.time;
            // The start is left out and the end included, so an event on the border of two steps
            // is sent once.
            if (at <= from || at > to) continue;
            gameObject()->sendMessage(event.function, event.text);
            if (isDestroying()) return false;
        }
    }
    return true;
}

}  // namespace engine
