/*
 * Describes engine classes to the type registry under the names scripts use, tying each name to a
 * C++ member, function or enumerator. The declare functions each cover one group, and the static
 * registration object at the end is given a function that runs them in turn. A property given one
 * function has only a getter; one given two is written through its setter. A field names the data
 * member itself, with no function between.
 */
#include "engine/render/RenderTypes.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Rect.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCode.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// The screen's size as scripts read it; the application owns it.
struct Screen {
    static int width() { return Application::screenWidth(); }
    static int height() { return Application::screenHeight(); }
};

void declareRendering(TypeRegistry& r) {
    r.declare<Camera>("Camera", "engine")
        .base<Component>()
        .property("main", &Camera::main)
        .property("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .property("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .property("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property("rect", &Camera::rect, &Camera::setRect)
        .property("aspect", &Camera::aspect, &Camera::setAspect)
        .property("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .property("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .property("depth", &Camera::depth, &Camera::setDepth)
        .method("ResetAspect", &Camera::resetAspect)
        .method("ScreenPointToRay", &Camera::screenPointToRay);
    // Assigning sharedMaterial runs setSharedMaterial(), which also drops this renderer's own copy
    // of its first material. Renderer itself cannot be constructed, since record() is pure
    // virtual.
    r.declare<Renderer>("Renderer", "engine")
        .base<Component>()
        .property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::setSharedMaterial)
        .property("sortingOrder", &Renderer::sortingOrder, &Renderer::setSortingOrder)
        .property("receiveShadows", &Renderer::receiveShadows, &Renderer::setReceiveShadows);
    using M = Material;
    // setColor() is overloaded, so the casts pick one form: the property takes the one with just a
    // colour, and SetColor the one that also takes a property name. Without a cast the compiler
    // could not tell which address is meant.
    r.declare<Material>("Material", "engine")
        .property("name", &M::name, &M::setName)
        .property("color", static_cast<Color (M::*)() const>(&M::color),
                  static_cast<void (M::*)(Color)>(&M::setColor))
        .method("HasProperty", &M::hasProperty)
        .method("GetColor", &M::getColor)
        .method("SetColor", static_cast<void (M::*)(std::string_view, Color)>(&M::setColor))
        .method("GetFloat", &M::getFloat)
        .method("SetFloat", &M::setFloat)
        .method("SetTextureOffset", &M::setTextureOffset)
        .method("SetTextureScale", &M::setTextureScale);
    r.declare<Texture>("Texture", "engine")
        .property("width", &Texture::width)
        .property("height", &Texture::height);
    // Position and size are stored fields that can be written, while xMax and yMax come from
    // functions with no setter, so a script moves those edges by changing the fields.
    r.declare<Rect>("Rect", "engine")
        .valueType()
        .constructor<>()
        .constructor<float, float, float, float>()
        .field("x", &Rect::x)
        .field("y", &Rect::y)
        .field("width", &Rect::width)
        .field("height", &Rect::height)
        .property("xMax", &Rect::xMax)
        .property("yMax", &Rect::yMax)
        .method("Contains", &Rect::contains);
}

void declareDevices(TypeRegistry& r) {
    r.declare<Collider>("Collider", "engine")
        .base<Component>()
        .property("center", &Collider::center, &Collider::setCenter)
        .property("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
    r.declare<AudioClip>("AudioClip", "engine")
        .property("name", &AudioClip::name)
        .property("length", &AudioClip::length)
        .property("frequency", &AudioClip::frequency)
        .property("channels", &AudioClip::channels);
    // Screen holds no state: its size comes from Application without a setter, and sleepTimeout is
    // bound to Application's own functions directly.
    r.declare<Screen>("Screen", "engine")
        .property("width", &Screen::width)
        .property("height", &Screen::height)
        .property("sleepTimeout", &Application::sleepTimeout, &Application::setSleepTimeout);
    // Each key query has two forms under one name: one bound to Input's function directly, and one
    // taking an integer code, which keyCodeName() turns into a name before asking the same
    // function. The leading + turns each lambda into a plain function pointer.
    r.declare<Input>("Input", "engine")
        .property("mousePosition", &Input::mousePosition)
        .property("touchCount", &Input::touchCount)
        .property("inputString", &Input::inputString)
        .method("GetMouseButton", &Input::getMouseButton)
        .method("GetMouseButtonDown", &Input::getMouseButtonDown)
        .method("GetMouseButtonUp", &Input::getMouseButtonUp)
        .method("GetKey", &Input::getKey)
        .method("GetKeyDown", &Input::getKeyDown)
        .method("GetKeyUp", &Input::getKeyUp)
        .method(
            "GetKey", +[](int code) { return Input::getKey(keyCodeName(code)); })
        .method(
            "GetKeyDown", +[](int code) { return Input::getKeyDown(keyCodeName(code)); })
        .method(
            "GetKeyUp", +[](int code) { return Input::getKeyUp(keyCodeName(code)); });
}

void declareCallbacks(TypeRegistry& r) {
    // Each entry pairs a C++ function type with a script name, and the second string says where
    // that name lives. UnityAction, LowMemoryCallback and WillRenderCanvases have the same C++
    // type, so only the name tells them apart.
    r.defineCallback<std::function<void()>>("UnityAction", "engine");
    r.defineCallback<std::function<void(Camera*)>>("CameraCallback", "engine.Camera");
    r.defineCallback<std::function<void()>>("LowMemoryCallback", "engine.Application");
    r.defineCallback<std::function<void(const std::string&, bool, const std::string&)>>(
        "AdvertisingIdentifierCallback", "engine.Application");
    r.defineCallback<std::function<void(const std::string&, const std::string&, int)>>(
        "LogCallback", "engine.Application");
    r.defineCallback<std::function<void(std::vector<float>)>>("PCMReaderCallback",
                                                              "engine.AudioClip");
    r.defineCallback<std::function<void(int)>>("PCMSetPositionCallback", "engine.AudioClip");
    r.defineCallback<std::function<void()>>("WillRenderCanvases", "engine.Canvas");
}

void declareEffects(TypeRegistry& r) {
    // Adds nothing of its own to what the Renderer entry declares.
    r.declare<MeshRenderer>("MeshRenderer", "engine").base<Renderer>();
    using P = ParticleSystem;
    r.declare<ParticleSystem>("ParticleSystem", "engine")
        .base<Component>()
        .field("rateOverTime", &P::rateOverTime)
        .property("isPlaying", &P::isPlaying)
        .property("isAlive", &P::isAlive)
        .property("particleCount", &P::particleCount)
        .method("Play", &P::play)
        .method("Stop", &P::stop)
        .method("Clear", &P::clear)
        .method("Simulate", &P::simulate);
    r.declare<Shader>("Shader", "engine")
        .property("name", &Shader::name)
        .property("isSupported", &Shader::isSupported)
        .method("Find", &Shader::find);
    r.declare<AsyncOperation>("AsyncOperation", "engine")
        .property("isDone", &AsyncOperation::isDone);
    r.defineEnum<CameraClearFlags>("CameraClearFlags", "engine")
        .value("Skybox", CameraClearFlags::Skybox)
        .value("SolidColor", CameraClearFlags::SolidColor)
        .value("Depth", CameraClearFlags::Depth)
        .value("Nothing", CameraClearFlags::Nothing);
}

// Constructed during static initialisation, so the function is handed over without any call from
// main(). The order puts Renderer before MeshRenderer, which names it as a base.
const TypeRegistration registration([](TypeRegistry& r) {
    declareRendering(r);
    declareDevices(r);
    declareEffects(r);
    declareCallbacks(r);
});

}  // namespace

// Does nothing when called; a reference to it is enough to pull this object code out of a static
// library, and the registration object above comes with it.
void RenderTypes::declared() {}

}  // namespace engine
