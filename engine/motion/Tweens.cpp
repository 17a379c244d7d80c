/*
 * Makes tweens, keeps them in one process-wide list and advances that list once per frame. The
 * factory functions check their target, bind its getter and setter, and end in add, which notes
 * the target and the frame and hooks step into the main loop when needed. The list holds the
 * tweens by shared pointer while handles hold them weakly, so dropping a handle does not stop a
 * tween. A killed tween stays listed until the sweep at the end of a step, so code that walks the
 * list has to check isKilled.
 */
#include "engine/motion/Tweens.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/motion/Sequence.h"
#include "engine/motion/ShakeTween.h"
#include "engine/render/Material.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct Entry {
    std::shared_ptr<Tween> tween;
    std::int64_t madeInFrame;
};

// The generator starts from a fixed seed, the same one reset uses, so shakes can be repeated from
// run to run.
struct TweenState {
    std::vector<Entry> tweens;
    std::mt19937 random{12345};
    bool hooked = false;
};

// Built on the first call, so it is ready even for a caller in another file's static
// initialisation.
TweenState& state() {
    static TweenState s;
    return s;
}

// Returns true when the target is missing, so that callers can leave at once with an empty handle,
// on which further settings do nothing.
bool refuseMissing(const void* target, const char* what = "transform") {
    if (target) return false;
    Log::error(std::string("tween refused: no ") + what);
    return true;
}

// A property of a scene component through its getter and setter.
template <typename C, typename T>
TweenHandle propertyTween(C* component, void (C::*set)(T), T (C::*get)() const, T end,
                          float duration) {
    if (refuseMissing(component)) return {};
    return Tweens::to<T>([component, get] { return (component->*get)(); },
                         [component, set](T value) { (component->*set)(value); }, end, duration,
                         component);
}

}  // namespace

TweenHandle Tweens::move(Transform* transform, Vector3 to, float duration) {
    return propertyTween(transform, &Transform::setPosition, &Transform::position, to, duration);
}
TweenHandle Tweens::localMove(Transform* transform, Vector3 to, float duration) {
    return propertyTween(transform, &Transform::setLocalPosition, &Transform::localPosition, to,
                         duration);
}
TweenHandle Tweens::scale(Transform* transform, Vector3 to, float duration) {
    return propertyTween(transform, &Transform::setLocalScale, &Transform::localScale, to,
                         duration);
}
TweenHandle Tweens::rotate(Transform* transform, Vector3 to, float duration, RotateMode mode) {
    return rotation(transform, to, duration, mode, false);
}
TweenHandle Tweens::localRotate(Transform* transform, Vector3 to, float duration, RotateMode mode) {
    return rotation(transform, to, duration, mode, true);
}

TweenHandle Tweens::rotation(Transform* transform, Vector3 end, float duration, RotateMode mode,
                             bool local) {
    if (refuseMissing(transform)) return {};
    auto get = local ? &Transform::localRotation : &Transform::rotation;
    auto set = local ? &Transform::setLocalRotation : &Transform::setRotation;
    if (mode == RotateMode::Fast) {
        // Blends the quaternions themselves, so an end of 270 degrees from 0 turns 90 degrees
        // backwards.
        return propertyTween(transform, set, get, Quaternion::euler(end), duration);
    }
    // Blends the angles and builds the rotation afterwards, so 0 to 720 makes two full turns. The
    // start is whatever eulerAngles reports for the current rotation.
    if (mode == RotateMode::FastBeyond360) {
        return to<Vector3>([transform, get] { return (transform->*get)().eulerAngles(); },
                           [transform, set](Vector3 e) { (transform->*set)(Quaternion::euler(e)); },
                           end, duration, transform);
    }
    // The added angles run from zero; the rotation they add to is read when the tween starts.
    auto start = std::make_shared<Quaternion>();
    // Both lambdas share the start rotation: the getter stores it and the setter turns it by the
    // angles so far. The order of the product picks the axes, with the turn on the left for the
    // world's and on the right for the object's own.
    bool world = mode == RotateMode::WorldAxisAdd;
    return to<Vector3>(
        [transform, get, start] {
            *start = (transform->*get)();
            return Vector3::zero();
        },
        [transform, set, start, world](Vector3 e) {
            Quaternion turn = Quaternion::euler(e);
            (transform->*set)(world ? turn * *start : *start * turn);
        },
        end, duration, transform);
}

std::shared_ptr<Sequence> Tweens::sequence() {
    auto made = std::make_shared<Sequence>();
    // No target is given, so kill by target does not find a sequence unless one is set on it;
    // killAll does.
    add(made, nullptr);
    return made;
}

std::shared_ptr<Tween> Tweens::detach(const TweenHandle& handle) {
    std::shared_ptr<Tween> tween = handle.tween();
    auto& tweens = state().tweens;
    auto found = std::find_if(tweens.begin(), tweens.end(),
                              [&](const Entry& e) { return e.tween == tween; });
    // Refuses an empty or ended handle, and a tween already taken off the list.
    if (!tween || found == tweens.end()) {
        Log::error("sequence refused a tween that is not running on its own");
        return nullptr;
    }
    // Once off the list the tween is no longer advanced by step, so it is not moved twice per
    // frame when a sequence drives it.
    tweens.erase(found);
    return tween;
}

TweenHandle Tweens::addShake(Transform* transform, ShakeProperty property,
                             std::vector<Vector3> path, float duration) {
    auto tween = std::make_shared<ShakeTween>(transform, property, std::move(path), duration);
    // Linear whatever the default ease is, so progress along the path stays in proportion to time.
    return add(std::move(tween), transform).setEase(Ease::Linear);
}

TweenHandle Tweens::anchorPos(RectTransform* rect, Vector2 to, float duration) {
    return propertyTween(rect, &RectTransform::setAnchoredPosition,
                         &RectTransform::anchoredPosition, to, duration);
}

TweenHandle Tweens::color(const std::shared_ptr<Material>& material, Color to, float duration) {
    if (refuseMissing(material.get(), "material")) return {};
    // The lambdas hold a raw pointer because a shared one would keep the material alive, and the
    // weak owner could then never expire.
    Material* raw = material.get();
    std::weak_ptr<const void> owner = material;
    return add(std::make_shared<ValueTween<Color>>([raw] { return raw->color(); },
                                                   [raw](Color c) { raw->setColor(c); }, to,
                                                   duration, std::move(owner)),
               raw);
}

TweenHandle Tweens::punchPosition(Transform* transform, Vector3 punch, float duration, int vibrato,
                                  float elasticity) {
    if (refuseMissing(transform)) return {};
    return addShake(transform, ShakeProperty::LocalPosition,
                    ShakeTween::punchPath(punch, vibrato, elasticity), duration);
}
TweenHandle Tweens::punchRotation(Transform* transform, Vector3 punch, float duration, int vibrato,
                                  float elasticity) {
    if (refuseMissing(transform)) return {};
    return addShake(transform, ShakeProperty::LocalRotation,
                    ShakeTween::punchPath(punch, vibrato, elasticity), duration);
}
TweenHandle Tweens::punchScale(Transform* transform, Vector3 punch, float duration, int vibrato,
                               float elasticity) {
    if (refuseMissing(transform)) return {};
    return addShake(transform, ShakeProperty::LocalScale,
                    ShakeTween::punchPath(punch, vibrato, elasticity), duration);
}
TweenHandle Tweens::shakePosition(Transform* transform, float duration, Vector3 strength,
                                  int vibrato, float randomness) {
    if (refuseMissing(transform)) return {};
    auto path = ShakeTween::shakePath(strength, duration, vibrato, randomness, state().random);
    return addShake(transform, ShakeProperty::LocalPosition, std::move(path), duration);
}
TweenHandle Tweens::shakeRotation(Transform* transform, float duration, Vector3 strength,
                                  int vibrato, float randomness) {
    if (refuseMissing(transform)) return {};
    auto path = ShakeTween::shakePath(strength, duration, vibrato, randomness, state().random);
    return addShake(transform, ShakeProperty::LocalRotation, std::move(path), duration);
}

TweenHandle Tweens::add(std::shared_ptr<Tween> tween, const void* target) {
    auto& tweens = state().tweens;
    // Hooked on the first tween and again on the first one after a reset.
    if (!state().hooked) {
        MainLoop::setFrameStep("tweens", FramePhase::Update, &Tweens::step);
        state().hooked = true;
    }
    tween->target_ = target;
    // The handle is made before the tween is moved into the list, which leaves the local pointer
    // empty.
    TweenHandle handle{tween};
    tweens.push_back({std::move(tween), Time::frameCount()});
    return handle;
}

namespace {

template <typename Match>
int killMatching(bool complete, Match match) {
    // Copies: completion callbacks may make or kill tweens.
    auto tweens = state().tweens;
    int count = 0;
    for (auto& entry : tweens) {
        Tween& tween = *entry.tween;
        // An earlier callback in this loop may have ended this tween; it is then neither ended
        // twice nor counted.
        if (tween.isKilled() || !match(tween)) continue;
        ++count;
        if (complete) {
            tween.complete();
        } else {
            tween.kill();
        }
    }
    return count;
}

}  // namespace

int Tweens::kill(const void* target, bool complete) {
    // Tweens without an owner and sequences have a null target, so a null here would otherwise
    // match them all.
    if (!target) return 0;
    return killMatching(complete, [target](const Tween& t) { return t.target() == target; });
}

int Tweens::killAll(bool complete) {
    return killMatching(complete, [](const Tween&) { return true; });
}

std::size_t Tweens::activeCount() {
    std::size_t count = 0;
    for (const auto& entry : state().tweens) count += entry.tween->isKilled() ? 0 : 1;
    return count;
}

void Tweens::step() {
    auto& tweens = state().tweens;
    auto scaled = static_cast<float>(Time::deltaTime());
    auto unscaled = static_cast<float>(Time::unscaledDeltaTime());
    auto frame = Time::frameCount();
    // Tweens made during the step wait for the next frame; the vector may grow meanwhile.
    std::size_t count = tweens.size();
    // A callback may also reset everything.
    for (std::size_t i = 0; i < count && i < tweens.size(); ++i) {
        // The fixed count covers tweens made during the step; this covers those made earlier in
        // the same frame. One made in frame 10 first moves in frame 11.
        if (tweens[i].madeInFrame == frame) continue;
        // Taken out of the entry first: a callback that makes a tween can move the entries in
        // memory, but not the tween itself.
        Tween* tween = tweens[i].tween.get();
        tween->step(tween->usesUnscaledTime() ? unscaled : scaled);
    }
    // Swept after the loop, so that removal does not shift entries still to be stepped.
    std::erase_if(tweens, [](const Entry& e) { return e.tween->isKilled(); });
}

void Tweens::reset() {
    // Drops the tweens without completing them, so no completion callbacks run from here.
    state().tweens.clear();
    state().random.seed(12345);
    // Cleared together with the frame step; left true, the next add would not hook it again and
    // its tween would never move.
    state().hooked = false;
    MainLoop::removeFrameStep("tweens");
}

}  // namespace engine
