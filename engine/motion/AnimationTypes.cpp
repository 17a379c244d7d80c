/*
 * Describes the legacy animation player to the reflection registry: its enums, clips, states and
 * the player itself. A static registration object holds the function that runs the three declare
 * steps on the registry it is given. Most entries bind member functions directly, while small
 * lambdas stand in for calls that leave out trailing arguments.
 */
#include "engine/motion/AnimationTypes.h"

#include "engine/motion/Animation.h"
#include "engine/reflect/ClassBuilder.h"

namespace engine {
namespace {

void declareModes(TypeRegistry& r) {
    // Once and Clamp share the value 1, so both names lead to the same mode and the number alone
    // cannot tell them apart.
    r.defineEnum<WrapMode>("WrapMode", "engine")
        .value("Default", WrapMode::Default)
        .value("Once", WrapMode::Once)
        .value("Clamp", WrapMode::Clamp)
        .value("Loop", WrapMode::Loop)
        .value("PingPong", WrapMode::PingPong)
        .value("ClampForever", WrapMode::ClampForever);
    r.defineEnum<PlayMode>("PlayMode", "engine")
        .value("StopSameLayer", PlayMode::StopSameLayer)
        .value("StopAll", PlayMode::StopAll);
    r.defineEnum<QueueMode>("QueueMode", "engine")
        .value("CompleteOthers", QueueMode::CompleteOthers)
        .value("PlayNow", QueueMode::PlayNow);
    r.defineEnum<AnimationBlendMode>("AnimationBlendMode", "engine")
        .value("Blend", AnimationBlendMode::Blend)
        .value("Additive", AnimationBlendMode::Additive);
}

void declareClips(TypeRegistry& r) {
    using C = AnimationClip;
    // A member pointer carries no default arguments, so AddEvent is bound with all three
    // parameters, the text included.
    r.declare<AnimationClip>("AnimationClip", "engine")
        .constructor<>()
        .property("name", &C::name, &C::setName)
        .property("length", &C::length, &C::setLength)
        .property("frameRate", &C::frameRate, &C::setFrameRate)
        .property("wrapMode", &C::wrapMode, &C::setWrapMode)
        .property("legacy", &C::legacy)
        .method("AddEvent", &C::addEvent);
    // Declared without members, as the base that AnimationState names below.
    r.declare<TrackedReference>("TrackedReference", "engine");
    using S = AnimationState;
    // Has no constructor entry: states are made by the player's addClip. Properties given one
    // accessor, such as name, clip and length, have no setter.
    r.declare<AnimationState>("AnimationState", "engine")
        .base<TrackedReference>()
        .property("name", &S::name)
        .property("clip", &S::clip)
        .property("length", &S::length)
        .property("enabled", &S::enabled, &S::setEnabled)
        .property("time", &S::time, &S::setTime)
        .property("normalizedTime", &S::normalizedTime, &S::setNormalizedTime)
        .property("speed", &S::speed, &S::setSpeed)
        .property("weight", &S::weight, &S::setWeight)
        .property("wrapMode", &S::wrapMode, &S::setWrapMode)
        .property("blendMode", &S::blendMode, &S::setBlendMode)
        .property("layer", &S::layer, &S::setLayer);
}

void declarePlayer(TypeRegistry& r) {
    using A = Animation;
    // The casts pick one overload where a name has several, as with isPlaying, which is a property
    // without a name and a method with one. The shorter forms of Play, CrossFade and PlayQueued
    // are lambdas because defaults are lost in a member pointer: CrossFade with a name alone fades
    // over 0.3 seconds within the layer. get_Item looks a state up by name and gives null when
    // there is none.
    r.declare<Animation>("Animation", "engine")
        .base<Behaviour>()
        .property("clip", &A::clip, &A::setClip)
        .property("playAutomatically", &A::playAutomatically, &A::setPlayAutomatically)
        .property("wrapMode", &A::wrapMode, &A::setWrapMode)
        .property("isPlaying", static_cast<bool (A::*)() const>(&A::isPlaying))
        .method("IsPlaying", static_cast<bool (A::*)(std::string_view) const>(&A::isPlaying))
        .method("AddClip", &A::addClip)
        .method("RemoveClip", &A::removeClip)
        .method("GetClipCount", &A::getClipCount)
        .method("get_Item", &A::state)
        .extension("Play", [](Animation& a) { return a.play(); })
        .extension("Play", [](Animation& a, PlayMode mode) { return a.play(mode); })
        .extension("Play", [](Animation& a, const std::string& name) { return a.play(name); })
        .method("Play", static_cast<bool (A::*)(std::string_view, PlayMode)>(&A::play))
        .extension("CrossFade", [](Animation& a, const std::string& name) { a.crossFade(name); })
        .extension("CrossFade", [](Animation& a, const std::string& name,
                                   float fadeLength) { a.crossFade(name, fadeLength); })
        .method("CrossFade", &A::crossFade)
        .extension("PlayQueued", [](Animation& a, const std::string& name) { a.playQueued(name); })
        .method("PlayQueued", &A::playQueued)
        .method("Stop", static_cast<void (A::*)()>(&A::stop))
        .method("Stop", static_cast<void (A::*)(std::string_view)>(&A::stop))
        .method("Rewind", &A::rewind);
}

// A namespace-scope object, so its constructor receives the function during static initialisation,
// without a call from elsewhere.
const TypeRegistration registration([](TypeRegistry& r) {
    declareModes(r);
    declareClips(r);
    declarePlayer(r);
});

}  // namespace

// Empty on purpose: a reference to it is enough to make a linker take this object file from a
// static library, and the registration above with it.
void AnimationTypes::declared() {}

}  // namespace engine
