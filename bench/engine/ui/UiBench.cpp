#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

std::vector<Text*> makeLabels(int count) {
    MainLoop::reset();
    Application::setScreenSize(1280, 720);
    auto* root = GameObject::create("Canvas");
    root->addComponent<Canvas>();
    RectTransform::of(root);
    std::vector<Text*> labels;
    for (int i = 0; i < count; ++i) {
        auto* object = GameObject::create("Label");
        object->transform()->setParent(root->transform(), false);
        RectTransform::of(object)->setSizeDelta({200, 40});
        auto* text = object->addComponent<Text>();
        text->setFontSize(16);
        text->setText("Label " + std::to_string(100000 + i) + " abcdefg");
        labels.push_back(text);
    }
    return labels;
}

void makeSprites(int count) {
    MainLoop::reset();
    Application::setScreenSize(1280, 720);
    auto* cameraObject = GameObject::create("Main");
    cameraObject->transform()->setPosition({0, 0, -10});
    auto* camera = cameraObject->addComponent<Camera>();
    camera->setOrthographic(true);
    camera->setOrthographicSize(3.6f);
    auto texture = std::make_shared<Texture>(64, 64, "atlas");
    auto material = Material::fromShader("Sprites/Default");
    for (int i = 0; i < count; ++i) {
        auto* object = GameObject::create("Sprite");
        object->transform()->setPosition(
            {static_cast<float>(i % 50) * 0.25f - 6, static_cast<float>(i / 50) * 0.18f - 3.5f, 0});
        auto* sprite = object->addComponent<SpriteRenderer>();
        sprite->setSprite(Sprite{.name = "icon", .width = 16, .height = 16, .texture = texture});
        sprite->setSharedMaterial(material);
    }
    // Components start running with the first frame.
    MainLoop::runFrame();
}

// Layout and mesh population of 500 labels of 20 characters.
void BM_LabelsLayoutAndMesh(benchmark::State& state) {
    auto labels = makeLabels(500);
    for (auto _ : state) {
        for (Text* label : labels) {
            label->setVerticesDirty();
            benchmark::DoNotOptimize(label->mesh().currentVertCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * 500);
    MainLoop::reset();
}
BENCHMARK(BM_LabelsLayoutAndMesh)->Unit(benchmark::kMicrosecond);

// Recording a frame of 2,000 sprites.
void BM_RecordSprites(benchmark::State& state) {
    makeSprites(2000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderRecorder::record().passes.size());
    }
    MainLoop::reset();
}
BENCHMARK(BM_RecordSprites)->Unit(benchmark::kMicrosecond);

// The SDL2 offscreen draw of that frame.
void BM_SdlOffscreenSprites(benchmark::State& state) {
    makeSprites(2000);
    auto backend = SdlBackend::offscreen(1280, 720);
    const RenderFrame& frame = RenderRecorder::record();
    for (auto _ : state) backend->present(frame);
    MainLoop::reset();
}
BENCHMARK(BM_SdlOffscreenSprites)->Unit(benchmark::kMillisecond);

}  // namespace
