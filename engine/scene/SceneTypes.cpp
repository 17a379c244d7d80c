/*
 * Fills a TypeRegistry with the engine types that scripts can use, binding each script name to a
 * member pointer or a small lambda. Nothing is stored here: declareSceneTypes hands the caller's
 * registry to four helpers, for math values, components, game objects, and clocks with application
 * services. A property given one function has a getter only; a second function is its setter. The
 * script name is a separate string, so renaming a C++ member leaves scripts untouched as long as
 * that string stays.
 */
#include "engine/scene/SceneTypes.h"

#include <cstdio>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/platform/Application.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MonoBehaviour.h"
#include "engine/scene/Space.h"
#include "engine/scene/Transform.h"
#include "engine/time/DateTime.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// One decimal, as positions are printed in logs: "(1.0, 2.5, 0.0)".
std::string vectorText(const Vector3& v) {
    // A float near its upper limit prints 39 digits before the point, so three of them could pass
    // 96 characters; snprintf then cuts the text and still ends it with a null.
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return text;
}

void declareMath(TypeRegistry& r) {
    // Vector2 gets its fields, two constructors and magnitude; the operators further down are
    // declared for Vector3 alone.
    r.declare<Vector2>("Vector2", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float>()
        .field("x", &Vector2::x)
        .field("y", &Vector2::y)
        .property("magnitude", &Vector2::magnitude);
    // Operators are registered under the op_ names that .NET uses for overloaded operators. The
    // plus before a lambda turns it into a plain function pointer, which has a fixed signature.
    // op_Multiply appears twice so that both v * 2 and 2 * v find a match. op_Equality goes
    // through approximately, so vectors that differ by a small rounding error can compare equal,
    // and script code must not take equality to mean identical bits.
    r.declare<Vector3>("Vector3", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float, float>()
        .field("x", &Vector3::x)
        .field("y", &Vector3::y)
        .field("z", &Vector3::z)
        .property("magnitude", &Vector3::magnitude)
        .property("sqrMagnitude", &Vector3::sqrMagnitude)
        .property("normalized", &Vector3::normalized)
        .property("zero", &Vector3::zero)
        .property("one", &Vector3::one)
        .property("up", &Vector3::up)
        .property("right", &Vector3::right)
        .property("forward", &Vector3::forward)
        .method("Distance", &Vector3::distance)
        .method("Lerp", &Vector3::lerp)
        .method("Dot", &Vector3::dot)
        .method("Cross", &Vector3::cross)
        .method("Scale", &Vector3::scale)
        .extension("Set",
                   [](Vector3& v, float x, float y, float z) {
                       // The vector comes in by reference, so this changes the one passed in; by
                       // value it would change a copy.
                       v = {x, y, z};
                   })
        .extension("ToString", [](const Vector3& v) { return vectorText(v); })
        .method(
            "op_Addition", +[](Vector3 a, Vector3 b) { return a + b; })
        .method(
            "op_Subtraction", +[](Vector3 a, Vector3 b) { return a - b; })
        .method(
            "op_Multiply", +[](Vector3 v, float s) { return v * s; })
        .method(
            "op_Multiply", +[](float s, Vector3 v) { return v * s; })
        .method(
            "op_Division", +[](Vector3 v, float s) { return v / s; })
        .method(
            "op_UnaryNegation", +[](Vector3 v) { return -v; })
        .method(
            "op_Equality", +[](Vector3 a, Vector3 b) { return Vector3::approximately(a, b); });
    // The fields write straight into the four numbers with no normalizing. Transform makes up for
    // that: setLocalRotation and setRotation normalize what they are given.
    r.declare<Quaternion>("Quaternion", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float, float, float>()
        .field("x", &Quaternion::x)
        .field("y", &Quaternion::y)
        .field("z", &Quaternion::z)
        .field("w", &Quaternion::w)
        .property("identity", &Quaternion::identity);
    r.declare<Color>("Color", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float, float, float>()
        .field("r", &Color::r)
        .field("g", &Color::g)
        .field("b", &Color::b)
        .field("a", &Color::a);
}

void declareComponents(TypeRegistry& r) {
    // enabled is the one property here with a setter; the others can be read but not assigned
    // through this declaration.
    r.declare<Component>("Component", "engine")
        .property("gameObject", &Component::gameObject)
        .property("transform", &Component::transform)
        .property("name", &Component::name)
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled);
    // parent has no setter, so scripts reparent through SetParent, which can refuse the move.
    // lossyScale has none either, since it is worked out from the chain of parents. A member
    // pointer carries no default arguments, so SetParent is registered with both of its
    // parameters. Translate is declared twice: with an offset alone, taken in world axes, and with
    // a Space that picks the axes.
    r.declare<Transform>("Transform", "engine")
        .base<Component>()
        .property("parent", &Transform::parent)
        .property("childCount", &Transform::childCount)
        .property("localPosition", &Transform::localPosition, &Transform::setLocalPosition)
        .property("position", &Transform::position, &Transform::setPosition)
        .property("localRotation", &Transform::localRotation, &Transform::setLocalRotation)
        .property("rotation", &Transform::rotation, &Transform::setRotation)
        .property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles)
        .property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles)
        .property("localScale", &Transform::localScale, &Transform::setLocalScale)
        .property("lossyScale", &Transform::lossyScale)
        .method("SetParent", &Transform::setParent)
        .method("GetChild", &Transform::child)
        .method("Find", &Transform::find)
        .method("SetAsFirstSibling", &Transform::setAsFirstSibling)
        .method("SetAsLastSibling", &Transform::setAsLastSibling)
        .method("TransformPoint", &Transform::transformPoint)
        .method("InverseTransformPoint", &Transform::inverseTransformPoint)
        .method("Translate", &Transform::translate)
        .extension("Translate", [](Transform& t, Vector3 offset, Space space) {
            // For Self the offset is turned by the object's world rotation but not scaled, so an
            // offset 2 units long stays 2 units long even on an object scaled by 10.
            t.translate(space == Space::Self ? t.transformDirection(offset) : offset);
        });
    r.defineEnum<Space>("Space", "engine").value("World", Space::World).value("Self", Space::Self);
    // Adds no members of its own; it is the link between MonoBehaviour and Component in the base
    // chain.
    r.declare<Behaviour>("Behaviour", "engine").base<Component>();
    using M = MonoBehaviour;
    // cancelInvoke is overloaded, so each cast names the version meant; a bare member pointer
    // would be ambiguous. Both go under one script name and differ by whether a method name is
    // passed.
    r.declare<MonoBehaviour>("MonoBehaviour", "engine")
        .base<Behaviour>()
        .method("Invoke", &M::invoke)
        .method("InvokeRepeating", &M::invokeRepeating)
        .method("CancelInvoke", static_cast<void (M::*)(std::string_view)>(&M::cancelInvoke))
        .method("CancelInvoke", static_cast<void (M::*)()>(&M::cancelInvoke))
        .method("IsInvoking", &M::isInvoking)
        .method("StopAllCoroutines", &M::stopAllRoutines)
        .method(
            "print", +[](const std::string& message) { Log::info(message); });
}

void declareObjects(TypeRegistry& r) {
    using G = GameObject;
    // The casts select the versions that take the component type as text, the form in which a
    // script can name it. activeSelf has a getter only; scripts change it through SetActive.
    r.declare<GameObject>("GameObject", "engine")
        .method("Find", &G::find)
        .property("name", &G::name, &G::setName)
        .property("tag", &G::tag, &G::setTag)
        .method("CompareTag", &G::compareTag)
        .property("layer", &G::layer, &G::setLayer)
        .property("activeSelf", &G::activeSelf)
        .property("activeInHierarchy", &G::activeInHierarchy)
        .method("SetActive", &G::setActive)
        .property("transform", &G::transform)
        .method("AddComponent", static_cast<Component* (G::*)(std::string_view)>(&G::addComponent))
        .method("GetComponent",
                static_cast<Component* (G::*)(std::string_view) const>(&G::getComponent))
        .method("GetComponentInParent",
                static_cast<Component* (G::*)(std::string_view) const>(&G::getComponentInParent))
        .method("SendMessage", &G::sendMessage);
}

void declareServices(TypeRegistry& r) {
    // The calendar parts have getters only, and the sole constructor takes no arguments, so the
    // Add methods are the members declared here for shifting a moment.
    r.declare<DateTime>("DateTime", "engine")
        .valueType()
        .constructor<>()
        .property("Year", &DateTime::year)
        .property("Month", &DateTime::month)
        .property("Day", &DateTime::day)
        .property("Hour", &DateTime::hour)
        .property("Minute", &DateTime::minute)
        .property("Second", &DateTime::second)
        .property("Millisecond", &DateTime::millisecond)
        .property("DayOfWeek", &DateTime::dayOfWeek)
        .property("Ticks", &DateTime::ticks)
        .method("AddSeconds", &DateTime::addSeconds)
        .method("AddMilliseconds", &DateTime::addMilliseconds)
        .method("AddDays", &DateTime::addDays);
    // timeScale is the only clock value that scripts can set; the rest are read from Time.
    r.declare<Time>("Time", "engine")
        .property("time", &Time::time)
        .property("deltaTime", &Time::deltaTime)
        .property("unscaledTime", &Time::unscaledTime)
        .property("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .property("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .property("frameCount", &Time::frameCount)
        .property("timeScale", &Time::timeScale, &Time::setTimeScale)
        .property("fixedDeltaTime", &Time::fixedDeltaTime);
    // Scripts see this enum as RuntimePlatform, not by its C++ name. A platform added to the enum
    // needs a line here before scripts can name it.
    r.defineEnum<Platform>("RuntimePlatform", "engine")
        .value("Android", Platform::Android)
        .value("IPhone", Platform::IPhone)
        .value("Windows", Platform::Windows)
        .value("MacOS", Platform::MacOS);
    r.declare<Application>("Application", "engine")
        .property("platform", &Application::platform)
        .property("isEditor", &Application::isEditor)
        .property("batteryLevel", &Application::batteryLevel);
}

}  // namespace

// Math values go in first, so Vector3 and Quaternion are already registered when the Transform
// members that use them are declared.
void declareSceneTypes(TypeRegistry& registry) {
    declareMath(registry);
    declareComponents(registry);
    declareObjects(registry);
    declareServices(registry);
}

}  // namespace engine
