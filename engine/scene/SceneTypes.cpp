#include "engine/scene/SceneTypes.h"

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/platform/Application.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

void declareMath(TypeRegistry& r) {
    r.declare<Vector2>("Vector2", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float>()
        .field("x", &Vector2::x)
        .field("y", &Vector2::y)
        .property("magnitude", &Vector2::magnitude);
    r.declare<Vector3>("Vector3", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float, float>()
        .field("x", &Vector3::x)
        .field("y", &Vector3::y)
        .field("z", &Vector3::z)
        .property("magnitude", &Vector3::magnitude)
        .property("zero", &Vector3::zero)
        .property("one", &Vector3::one)
        .method("Distance", &Vector3::distance)
        .method("Lerp", &Vector3::lerp);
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
    r.declare<Component>("Component", "engine")
        .property("gameObject", &Component::gameObject)
        .property("transform", &Component::transform)
        .property("name", &Component::name)
        .property("enabled", &Component::enabled, &Component::setEnabled)
        .property("isActiveAndEnabled", &Component::isActiveAndEnabled);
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
        .method("Translate", &Transform::translate);
}

void declareObjects(TypeRegistry& r) {
    using G = GameObject;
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
    r.declare<Time>("Time", "engine")
        .property("time", &Time::time)
        .property("deltaTime", &Time::deltaTime)
        .property("unscaledTime", &Time::unscaledTime)
        .property("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .property("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .property("frameCount", &Time::frameCount)
        .property("timeScale", &Time::timeScale, &Time::setTimeScale)
        .property("fixedDeltaTime", &Time::fixedDeltaTime);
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

void declareSceneTypes(TypeRegistry& registry) {
    declareMath(registry);
    declareComponents(registry);
    declareObjects(registry);
    declareServices(registry);
}

}  // namespace engine
