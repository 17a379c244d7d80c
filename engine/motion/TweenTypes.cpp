/*
 * Registers the tween enums, classes, entry points and callback signatures with the type registry,
 * under the names scripts use. One static registration object at the end runs the declare
 * functions in turn. Most entries are thin lambdas that forward to TweenHandle, Tweener or Tweens,
 * and they exist to fix an overload, a default argument or a return type that a plain member
 * pointer could not express. The same settings are offered three ways: on the handle, on the tween
 * itself and as static functions that take a handle. A change to a setter's signature therefore
 * has to be carried through all the places that forward to it.
 */
#include "engine/motion/TweenTypes.h"

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/motion/Easing.h"
#include "engine/motion/Sequence.h"
#include "engine/motion/Tween.h"
#include "engine/motion/TweenBase.h"
#include "engine/motion/TweenHandle.h"
#include "engine/motion/Tweener.h"
#include "engine/motion/Tweens.h"
#include "engine/motion/ValueTween.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Material.h"
#include "engine/scene/Transform.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The registered names hang on these two strings; the second holds TweenBase and the getter and
// setter callbacks, the first all the rest.
constexpr const char* kNamespace = "engine.tween";
constexpr const char* kCore = "engine.tween.core";

// The strings are the registered names and the enumerators their values, so renaming an enumerator
// in C++ leaves the script name alone, while a new one has no registered name until it gets a line
// here.
void declareEnums(TypeRegistry& r) {
    r.defineEnum<Ease>("Ease", kNamespace)
        .value("Linear", Ease::Linear)
        .value("InSine", Ease::InSine)
        .value("OutSine", Ease::OutSine)
        .value("InOutSine", Ease::InOutSine)
        .value("InQuad", Ease::InQuad)
        .value("OutQuad", Ease::OutQuad)
        .value("InOutQuad", Ease::InOutQuad)
        .value("InCubic", Ease::InCubic)
        .value("OutCubic", Ease::OutCubic)
        .value("InOutCubic", Ease::InOutCubic)
        .value("InQuart", Ease::InQuart)
        .value("OutQuart", Ease::OutQuart)
        .value("InOutQuart", Ease::InOutQuart)
        .value("InQuint", Ease::InQuint)
        .value("OutQuint", Ease::OutQuint)
        .value("InOutQuint", Ease::InOutQuint)
        .value("InExpo", Ease::InExpo)
        .value("OutExpo", Ease::OutExpo)
        .value("InOutExpo", Ease::InOutExpo)
        .value("InCirc", Ease::InCirc)
        .value("OutCirc", Ease::OutCirc)
        .value("InOutCirc", Ease::InOutCirc)
        .value("InBack", Ease::InBack)
        .value("OutBack", Ease::OutBack)
        .value("InOutBack", Ease::InOutBack)
        .value("InElastic", Ease::InElastic)
        .value("OutElastic", Ease::OutElastic)
        .value("InOutElastic", Ease::InOutElastic)
        .value("InBounce", Ease::InBounce)
        .value("OutBounce", Ease::OutBounce)
        .value("InOutBounce", Ease::InOutBounce);
    r.defineEnum<LoopType>("LoopType", kNamespace)
        .value("Restart", LoopType::Restart)
        .value("Yoyo", LoopType::Yoyo)
        .value("Incremental", LoopType::Incremental);
    r.defineEnum<RotateMode>("RotateMode", kNamespace)
        .value("Fast", RotateMode::Fast)
        .value("FastBeyond360", RotateMode::FastBeyond360)
        .value("WorldAxisAdd", RotateMode::WorldAxisAdd)
        .value("LocalAxisAdd", RotateMode::LocalAxisAdd);
}

// The chainable setters hand the handle back, so scripts can go on setting.
void declareHandle(TypeRegistry& r) {
    // The setters return a reference, but these lambdas have no written return type and so return
    // a copy of the handle. That is enough for chaining, as every copy points weakly at the same
    // tween: SetEase followed by SetDelay changes one tween, not two.
    r.declare<TweenHandle>("TweenHandle", kNamespace)
        .valueType()
        .extension("SetEase", [](TweenHandle& h, Ease ease) { return h.setEase(ease); })
        .extension("SetDelay", [](TweenHandle& h, float seconds) { return h.setDelay(seconds); })
        .extension("SetLoops",
                   [](TweenHandle& h, int loops, LoopType type) { return h.setLoops(loops, type); })
        .extension("SetUpdate",
                   [](TweenHandle& h, bool unscaled) { return h.setUnscaledTime(unscaled); })
        .extension("OnUpdate",
                   [](TweenHandle& h, std::function<void()> f) { return h.onUpdate(std::move(f)); })
        .extension("OnComplete", [](TweenHandle& h,
                                    std::function<void()> f) { return h.onComplete(std::move(f)); })
        .method("IsActive", &TweenHandle::isActive)
        .method("Kill", &TweenHandle::kill)
        .property("tween", &TweenHandle::tween)
        .property("tweener", &TweenHandle::tweener);
}

// A tween's own settings, for scripts that hold the tween (a sequence) rather than a handle.
TweenHandle handleTo(Tween& tween) {
    // The tween must already be held by a shared pointer, or shared_from_this throws. The cast
    // brings the result back to Tween, and the handle keeps only a weak reference, so making one
    // does not lengthen the tween's life.
    return TweenHandle(std::static_pointer_cast<Tween>(tween.shared_from_this()));
}

// Adds one overload of each of the three names for the value type V. The type is checked against
// the tween only at the call: a Vector3 given to a tween of a float is logged and returns false.
// Unlike the settings, these return that success flag and cannot be chained.
template <typename V>
void valueChanges(ClassBuilder<Tweener>& tweener) {
    tweener
        .extension("ChangeEndValue",
                   [](Tweener& t, V end, bool snap) { return t.changeEndValue(end, snap); })
        .extension("ChangeStartValue",
                   [](Tweener& t, V start) { return t.changeStartValue(start); })
        .extension("ChangeValues",
                   [](Tweener& t, V start, V end) { return t.changeValues(start, end); });
}

// Each class is declared after its base: TweenBase, Tween, then Tweener and Sequence.
void declareTweens(TypeRegistry& r) {
    r.declare<TweenBase>("TweenBase", kCore)
        .property("sequencedPosition", &TweenBase::sequencedPosition)
        .property("sequencedEndPosition", &TweenBase::sequencedEndPosition);
    r.declare<Tween>("Tween", kNamespace)
        .base<TweenBase>()
        .property("duration", &Tween::duration)
        .property("fullDuration", &Tween::fullDuration)
        .property("isComplete", &Tween::isComplete)
        .property("completedLoops", &Tween::completedLoops)
        .method("Complete", &Tween::complete)
        .method("Kill", &Tween::kill)
        .extension("SetEase",
                   [](Tween& t, Ease ease) -> Tween& {
                       // The setters live on TweenHandle, so a temporary handle does the work. The
                       // written Tween& return type gives back the tween itself; a deduced one
                       // would mean copying it.
                       handleTo(t).setEase(ease);
                       return t;
                   })
        .extension("SetDelay",
                   [](Tween& t, float seconds) -> Tween& {
                       handleTo(t).setDelay(seconds);
                       return t;
                   })
        .extension("SetLoops",
                   [](Tween& t, int loops, LoopType type) -> Tween& {
                       handleTo(t).setLoops(loops, type);
                       return t;
                   })
        .extension("OnComplete", [](Tween& t, std::function<void()> f) -> Tween& {
            handleTo(t).onComplete(std::move(f));
            return t;
        });
    // The builder is kept in a variable so that valueChanges can go on adding overloads to the
    // same class.
    auto tweener = r.declare<Tweener>("Tweener", kNamespace).base<Tween>();
    // Quaternion is not among the types, so a rotation tween in Fast mode, which moves a
    // Quaternion, answers false to all of these calls. The other rotate modes move Vector3 angles
    // and accept them.
    valueChanges<float>(tweener);
    valueChanges<Vector2>(tweener);
    valueChanges<Vector3>(tweener);
    valueChanges<Color>(tweener);
    using S = Sequence;
    r.declare<Sequence>("Sequence", kNamespace)
        .base<Tween>()
        .method("Append", &S::append)
        .method("Prepend", &S::prepend)
        .method("Join", &S::join)
        .method("Insert", &S::insert)
        .method("AppendInterval", &S::appendInterval)
        .method("PrependInterval", &S::prependInterval)
        .method("AppendCallback", &S::appendCallback)
        .method("PrependCallback", &S::prependCallback)
        .method("InsertCallback", &S::insertCallback);
}

// Scripts reach the tween functions as static members of the extension classes they know; the
// facility keeps them on Tweens and on the handle.
struct ShortcutExtensions {};
// Like the one above, these are empty tags: a distinct C++ type for each registered class, with
// only static functions declared on it.
struct TweenSettingsExtensions {};
struct TweenExtensions {};

// The unary plus turns a lambda without captures into a plain function pointer, the same kind of
// thing as the address of a static member function.
void declareEntryPoints(TypeRegistry& r) {
    r.declare<Tweens>("Tweens", kNamespace)
        .method(
            "To",
            +[](std::function<float()> getter, std::function<void(float)> setter, float end,
                float duration) {
                // Passes no owner, so the tween has no target and Kill cannot find it until one is
                // set; it also does not end by itself when an object its setter uses goes away.
                return Tweens::to<float>(std::move(getter), std::move(setter), end, duration);
            })
        .method(
            "Kill",
            +[](Component* target, bool complete) { return Tweens::kill(target, complete); })
        .method("KillAll", &Tweens::killAll)
        .method("Sequence", &Tweens::sequence)
        .method(
            "TotalPlayingTweens", +[] { return static_cast<int>(Tweens::activeCount()); });
    // A function pointer carries no default arguments. DORotate and DOLocalRotate are therefore
    // declared twice: the three-argument form lets C++ fill in RotateMode::Fast, and the other
    // takes the mode from the script.
    r.declare<ShortcutExtensions>("ShortcutExtensions", kNamespace)
        .method("DOMove", &Tweens::move)
        .method("DOLocalMove", &Tweens::localMove)
        .method("DOScale", &Tweens::scale)
        .method(
            "DORotate", +[](Transform* t, Vector3 to,
                            float duration) { return Tweens::rotate(t, to, duration); })
        .method("DORotate", &Tweens::rotate)
        .method(
            "DOLocalRotate", +[](Transform* t, Vector3 to,
                                 float duration) { return Tweens::localRotate(t, to, duration); })
        .method("DOLocalRotate", &Tweens::localRotate)
        .method("DOAnchorPos", &Tweens::anchorPos)
        .method("DOColor", &Tweens::color)
        .method("DOPunchPosition", &Tweens::punchPosition)
        .method("DOPunchRotation", &Tweens::punchRotation)
        .method("DOPunchScale", &Tweens::punchScale)
        .method("DOShakePosition", &Tweens::shakePosition)
        .method("DOShakeRotation", &Tweens::shakeRotation);
    // The handle comes in by value and the setter returns a reference to that parameter, which
    // dies with the call. The lambdas must keep returning by value; a reference return type here
    // would dangle.
    r.declare<TweenSettingsExtensions>("TweenSettingsExtensions", kNamespace)
        .method(
            "SetEase", +[](TweenHandle h, Ease ease) { return h.setEase(ease); })
        .method(
            "SetDelay", +[](TweenHandle h, float seconds) { return h.setDelay(seconds); })
        .method(
            "SetLoops",
            +[](TweenHandle h, int loops, LoopType type) { return h.setLoops(loops, type); })
        .method(
            "SetUpdate", +[](TweenHandle h, bool unscaled) { return h.setUnscaledTime(unscaled); })
        .method(
            "OnUpdate",
            +[](TweenHandle h, std::function<void()> f) { return h.onUpdate(std::move(f)); })
        .method(
            "OnComplete",
            +[](TweenHandle h, std::function<void()> f) { return h.onComplete(std::move(f)); });
    // The complete flag has to be passed here too, since the default in TweenHandle::kill is lost
    // behind the lambda.
    r.declare<TweenExtensions>("TweenExtensions", kNamespace)
        .method(
            "IsActive", +[](TweenHandle h) { return h.isActive(); })
        .method(
            "Kill", +[](TweenHandle h, bool complete) { h.kill(complete); });
}

// Registers a pair of signatures for one value type: the suffix "float" gives Getter_float, which
// takes nothing and returns a float, and Setter_float, which takes a float and returns nothing.
template <typename V>
void getterAndSetter(TypeRegistry& r, const std::string& suffix) {
    r.defineCallback<std::function<V()>>("Getter_" + suffix, kCore);
    r.defineCallback<std::function<void(V)>>("Setter_" + suffix, kCore);
}

// Declares signatures only. A getter and setter pair for a type does not make it tweenable from
// scripts: To above accepts the float pair alone.
void declareCallbacks(TypeRegistry& r) {
    r.defineCallback<std::function<void()>>("TweenCallback", kNamespace);
    r.defineCallback<std::function<float(float, float, float, float)>>("EaseFunction", kNamespace);
    r.defineCallback<std::function<void(int)>>("TweenCallback_int", kNamespace);
    getterAndSetter<float>(r, "float");
    getterAndSetter<int>(r, "int");
    getterAndSetter<std::uint32_t>(r, "uint");
    getterAndSetter<std::string>(r, "string");
    getterAndSetter<Vector2>(r, "Vector2");
    getterAndSetter<Vector3>(r, "Vector3");
    getterAndSetter<Vector4>(r, "Vector4");
    getterAndSetter<Quaternion>(r, "Quaternion");
    getterAndSetter<Color>(r, "Color");
    getterAndSetter<Rect>(r, "Rect");
    getterAndSetter<RectOffset>(r, "RectOffset");
}

// Constructed in the static initialisation of this object file, so the declarations are made only
// in programs that link it.
const TypeRegistration registration([](TypeRegistry& r) {
    declareEnums(r);
    declareHandle(r);
    declareTweens(r);
    declareEntryPoints(r);
    declareCallbacks(r);
});

}  // namespace

// The empty body is intended. A linker may leave out an object file of a static library that
// nothing refers to, and a call to this function is such a reference.
void TweenTypes::declared() {}

}  // namespace engine
