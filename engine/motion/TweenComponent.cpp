/*
 * Moves a factor between 0 and 1 over time and hands the shaped result to the subclass. Update()
 * passes frame time to step(), which uses up the start delay, advances the factor, applies the
 * play style and calls Sample(), which ends in OnUpdate(). Direction, factor and remaining delay
 * persist between frames; rewind() clears started_, so the delay runs again.
 */
#include "engine/motion/TweenComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/Easing.h"
#include "engine/time/Time.h"

namespace engine {

void TweenComponent::Sample(float factor, bool isFinished) {
    float t = std::clamp(factor, 0.0f, 1.0f);
    switch (method) {
        case Method::Linear:
            break;
        case Method::EaseIn:
            t = Easing::evaluate(Ease::InSine, t);
            break;
        case Method::EaseOut:
            t = Easing::evaluate(Ease::OutSine, t);
            break;
        case Method::EaseInOut:
            t = Easing::evaluate(Ease::InOutSine, t);
            break;
        case Method::BounceIn:
            t = Easing::evaluate(Ease::InBounce, t);
            break;
        case Method::BounceOut:
            t = Easing::evaluate(Ease::OutBounce, t);
            break;
        case Method::Curve:
            if (curve) t = curve(t);
            break;
    }
    OnUpdate(t, isFinished);
}

void TweenComponent::rewind() {
    started_ = false;
    factor_ = direction_ < 0 ? 1.0f : 0.0f;
}

void TweenComponent::ResetToBeginning() {
    rewind();
    Sample(factor_, false);
}

void TweenComponent::Play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    setEnabled(true);
    // Applies the current value without waiting for a frame, unless a delay is pending. A
    // play-once tween sent backwards from factor 0 finishes inside this call.
    step(0);
}

void TweenComponent::Update() {
    step(static_cast<float>(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()));
}

void TweenComponent::step(float seconds) {
    if (!started_) {
        started_ = true;
        delayLeft_ = startDelay;
    }
    if (delayLeft_ > 0) {
        delayLeft_ -= seconds;
        if (delayLeft_ > 0) return;
        seconds = -delayLeft_;
        delayLeft_ = 0;
    }
    // Without a duration the factor races: a 0.016 second frame moves it by 16, past the end of a
    // play-once tween.
    float perSecond = duration > 0 ? 1 / duration : 1000.0f;
    factor_ += perSecond * seconds * direction_;
    if (style == Style::Loop) {
        // Keeps the overshoot in both directions: 1.3 becomes 0.3 and -0.2 becomes 0.8.
        if (factor_ > 1 || factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        if (factor_ > 1) {
            // Mirrors the overshoot, so 1.2 becomes 0.8 on the way back.
            factor_ = 2 - factor_;
            direction_ = -1;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            direction_ = 1;
        }
    }
    bool ended = style == Style::Once && (direction_ > 0 ? factor_ >= 1 : factor_ <= 0);
    if (!ended) {
        Sample(factor_, false);
        return;
    }
    factor_ = std::clamp(factor_, 0.0f, 1.0f);
    Sample(factor_, true);
    // Disabled before the callbacks run, so one that calls Play() leaves the tween enabled.
    setEnabled(false);
    // A copy, so a callback may change onFinished while the list is being run.
    auto callbacks = onFinished;
    for (auto& callback : callbacks) {
        if (callback) callback();
    }
}

}  // namespace engine
