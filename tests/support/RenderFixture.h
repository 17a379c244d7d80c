#pragma once

#include "engine/assets/Texture.h"
#include "engine/physics/ColliderHooks.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "support/EngineTestFixture.h"

// The engine with the headless recorder hooked into the draw step, on an 800x600 screen.
class RenderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Shader::reset();
        engine::Input::reset();
        engine::ColliderHooks::reset();
        engine::RenderSystem::reset();
        engine::RenderSystem::attach();
        engine::Application::setScreenSize(800, 600);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::RenderSystem::reset();
        engine::Input::reset();
    }

    engine::Camera* makeCamera(const std::string& name, bool orthographic = true) {
        auto* object = engine::GameObject::create(name);
        auto* camera = object->addComponent<engine::Camera>();
        camera->setOrthographic(orthographic);
        object->transform()->setPosition({0, 0, -10});
        return camera;
    }
    const engine::RenderFrame& drawn() { return engine::RenderRecorder::lastFrame(); }

    static std::shared_ptr<engine::Texture> filledTexture(const std::string& name, int width,
                                                          int height, engine::Color32 color) {
        auto texture = std::make_shared<engine::Texture>(width, height, name);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) texture->setPixel(x, y, color);
        return texture;
    }
};
