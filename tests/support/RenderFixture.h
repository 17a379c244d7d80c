/*
 * Sets up the engine so that tests can run frames and look at what was drawn. The fixture adds
 * shader, input, collider hook and render state to the resets of its base, and its helpers make
 * cameras and plain textures; after a frame(), drawn() gives the recorded result. An image effect
 * that remembers its input lets tests check the picture handed to it.
 */
#pragma once

#include <functional>

#include "engine/assets/Texture.h"
#include "engine/physics/ColliderHooks.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "support/EngineTestFixture.h"

// A post-processing step that notes the picture it was handed and writes each of its pixels
// through `change`.
class PictureEffect : public engine::ImageEffect {
  public:
    void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override {
        // Adds up over all runs, while the seen values below are overwritten and describe the
        // latest run.
        ++runs;
        seenWidth = source.width();
        seenHeight = source.height();
        seenCorner = source.getPixel(0, 0);
        // Pixels map one to one without scaling: the destination's size bounds the loop, and the
        // source is read at the same x and y.
        for (int y = 0; y < destination.height(); ++y)
            for (int x = 0; x < destination.width(); ++x)
                destination.setPixel(x, y, change(source.getPixel(x, y)));
    }

    // Copies the picture unchanged unless a test replaces it. It must not be left empty, as
    // calling an empty std::function throws.
    std::function<engine::Color32(engine::Color32)> change = [](engine::Color32 c) { return c; };
    int runs = 0;
    int seenWidth = 0;
    int seenHeight = 0;
    engine::Color32 seenCorner;
};

// The engine with the headless recorder hooked into the draw step, on an 800x600 screen.
class RenderTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base and the other resets run before the attach and the screen size, so that no
        // reset can undo those two.
        EngineTest::SetUp();
        engine::Shader::reset();
        engine::Input::reset();
        engine::ColliderHooks::reset();
        engine::RenderSystem::reset();
        engine::RenderSystem::attach();
        engine::Application::setScreenSize(800, 600);
    }
    void TearDown() override {
        // The base resets the main loop while the render system is still set up. It also removes
        // the log listener, so messages from the resets below do not reach `problems`.
        EngineTest::TearDown();
        engine::RenderSystem::reset();
        engine::Input::reset();
    }

    engine::Camera* makeCamera(const std::string& name, bool orthographic = true) {
        auto* object = engine::GameObject::create(name);
        auto* camera = object->addComponent<engine::Camera>();
        camera->setOrthographic(orthographic);
        // Moved back along z, so that objects placed at z 0 do not lie in the camera's own plane.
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
