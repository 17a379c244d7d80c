/*
 * Sets up a child camera once, in Start, so that it draws with a replacement shader into a
 * texture, and takes the shader off again in OnDestroy. mShadowCamera links the two: it stays
 * unset when the child or its camera is missing, and OnDestroy then has nothing to undo.
 */
#include "world/ShadowCamera.h"

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

const engine::ComponentRegistration<ShadowCamera> registration(engine::ComponentModule::MainGame,
                                                               "ShadowCamera");

}  // namespace

void ShadowCamera::Start() {
    shadowReplaceShader = engine::Shader::find(kShader);
    engine::Transform* child = transform()->find(kChild);
    engine::Camera* camera = child ? child->gameObject()->getComponent<engine::Camera>() : nullptr;
    if (!camera) return;
    mShadowCamera = engine::Ref<engine::Camera>(camera);
    camera->setOrthographic(true);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    // Alpha is zero as well as the colour, so pixels that no object covers stay fully transparent
    // in the image.
    camera->setBackgroundColor({0, 0, 0, 0});
    camera->setReplacementShader(shadowReplaceShader, "RenderType");
    // Drawn on the screen, the shadow pass would cover the scene.
    if (!camera->targetTexture()) {
        camera->setTargetTexture(std::make_shared<engine::RenderTexture>(
            engine::Application::screenWidth(), engine::Application::screenHeight(),
            engine::Camera::kTargetDepth));
    }
}

void ShadowCamera::OnDestroy() {
    if (engine::Camera* camera = mShadowCamera.get()) camera->resetReplacementShader();
}
