/*
 * Gives each render test a cleared engine and a way to read back what was drawn. SetUp resets the
 * static shader, input, collider and render state before it attaches the render system; a test
 * then places a camera, lets a frame run and inspects it through drawn().
 */
#pragma once

#include "../engine/EngineTestFixture.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ColliderHooks.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"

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
        // Ten units back on z, so objects left at z 0 do not lie in the camera's own plane.
        object->transform()->setPosition({0, 0, -10});
        return camera;
    }
    const engine::RenderFrame& drawn() { return engine::RenderRecorder::lastFrame(); }
};
