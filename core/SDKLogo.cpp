/*
 * Leads from the first scene to the next one. Start finds the scene objects, initialises the SDK
 * and either shows the logo, with a timer for ToAutoUpdate, or calls ToAutoUpdate at once. That
 * starts the language load, and Update changes the scene when the load has ended. The camera
 * clears to a solid colour behind the logo and goes back to depth clearing before the change.
 */
#include "core/SDKLogo.h"

#include "data/TextMgr.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/RawImage.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "sdk/SDKInterface.h"

namespace {

const engine::ComponentRegistration<SDKLogo> registration(engine::ComponentModule::MainGame,
                                                          "SDKLogo");

// A picture resource of the package: its name with a picture extension.
std::shared_ptr<engine::Texture> packagePicture(const std::string& name) {
    // A .png wins over a .jpg. A file that cannot be read leads on to the next extension, but the
    // first one that is read decides the result.
    for (const char* extension : {".png", ".jpg"}) {
        auto path = engine::Application::packageFolder() / (name + extension);
        if (!engine::FileSystem::exists(path)) continue;
        if (auto bytes = engine::FileSystem::readAllBytes(path))
            return engine::Texture::decode(*bytes, name);
    }
    return nullptr;
}

}  // namespace

std::string SDKLogo::nextScene() {
    if (GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer) != "none")
        return "AutoUpdate";
    // The package road: without an update server there is nothing to update.
    engine::Log::info("updateserver none: GameLogin");
    return "GameLogin";
}

double SDKLogo::logoScale(int width, int height) {
    double w = width, h = height;
    // Wide screens scale by height, narrow ones by width: 1920 by 1080 gives 640/1080, about 0.59,
    // and 1024 by 768 gives 960/1024, about 0.94. At exactly 1.5 both formulas agree, so the scale
    // does not jump.
    return w / h >= 1.5 ? 640.0 / h : 960.0 / w;
}

void SDKLogo::Start() {
    // Registered before showLogo, which schedules the operation by this name.
    registerOperation("ToAutoUpdate", [this] { ToAutoUpdate(); });
    autoUpdate = engine::GameObject::find("codeUpdate");
    if (auto* camera = engine::GameObject::find("Camera"))
        curCamera = camera->getComponent<engine::Camera>();
    SDKInterface::Init();
    // Without a picture no timer was started, so the next step has to be called here.
    if (!showLogo()) ToAutoUpdate();
    // For this exact package version the patch name is set here, and the login panel's version
    // text later shows it in brackets.
    if (GameConfigParams::getParam("packversion") == "1.0.1695")
        GameConfigParams::setParam("patchconfig", "kelvaro");
}

bool SDKLogo::showLogo() {
    auto picture = packagePicture(LogoFile);
    // Returns before the camera or the timer is touched, so the caller can go straight on.
    if (!picture) return false;
    if (auto* camera = curCamera.get()) camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    invoke("ToAutoUpdate", kLogoSeconds);
    float f = static_cast<float>(
        logoScale(engine::Application::screenWidth(), engine::Application::screenHeight()));
    transform()->setLocalScale({f, f, f});
    gameObject()->addComponent<engine::RawImage>()->setTexture(std::move(picture));
    return true;
}

void SDKLogo::ToAutoUpdate() {
    language_ = startRoutine(TextMgr::loadLanguage("提前加载语言:"));
    // Tells Update that a load was started; without the flag it could not tell a finished load
    // from one that has not begun.
    waitingForLanguage_ = true;
}

void SDKLogo::Update() {
    // Not from inside the routine: the scene load ends this component and its routines.
    if (!waitingForLanguage_ || language_.running()) return;
    // Cleared first, so a further Update before the scene goes away does not load the next scene
    // twice.
    waitingForLanguage_ = false;
    loadNextScene();
}

void SDKLogo::loadNextScene() {
    if (auto* camera = curCamera.get()) camera->setClearFlags(engine::CameraClearFlags::Depth);
    engine::SceneManager::loadScene(nextScene());
    if (auto* object = autoUpdate.get()) engine::Object::destroy(object);
}

void SDKLogo::loadBgComplete(const std::string& address) {
    LoadManager::getInstance().removeResource(address);
}
