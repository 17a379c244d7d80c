/*
 * Times text layout, font metrics, the recording of a sprite frame and its drawing through SDL.
 * The label and sprite builders reset the main loop before making their scene, and the benchmarks
 * that use them reset it again afterwards. Recording and drawing work on the same kind of scene of
 * 2,000 sprites but are timed apart, so the cost of each can be told from the other.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets/Font.h"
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

// The scene owns the labels; the returned pointers are for use until the next reset of the main
// loop.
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
        // Starting at 100000 keeps the number at six digits, so each text has the same length: 6
        // characters before it, 6 digits and 8 after it make 20.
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
    // One texture and one material serve all the sprites, which therefore differ just in position.
    auto texture = std::make_shared<Texture>(64, 64, "atlas");
    auto material = Material::fromShader("Sprites/Default");
    for (int i = 0; i < count; ++i) {
        auto* object = GameObject::create("Sprite");
        // Lays the sprites out in rows of 50. For 2,000 of them, the last is in column 49 of row
        // 39, at x 6.25 and y 3.52, while the first is at -6 and -3.5.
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
            // Marks the mesh as out of date, so that the call below has to populate it again;
            // without this, later iterations could measure the return of a finished mesh.
            label->setVerticesDirty();
            benchmark::DoNotOptimize(label->mesh().currentVertCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * 500);
    MainLoop::reset();
}
BENCHMARK(BM_LabelsLayoutAndMesh)->Unit(benchmark::kMicrosecond);

// What layout pays per character once the font's metrics are cached: the advance and the kerning
// against the character before, over texts of 64 (Latin), 1,024 and 16,384 (CJK) distinct
// characters.
void BM_FontAdvanceAndKerning(benchmark::State& state) {
    const auto distinct = static_cast<char32_t>(state.range(0));
    // 64 characters from the space run to U+005F, and 16,384 from U+4E00 run to U+8DFF, inside the
    // block of CJK ideographs.
    const char32_t first = distinct <= 64 ? U' ' : U'\u4e00';
    std::u32string text;
    for (char32_t i = 0; i < distinct; ++i) text.push_back(first + i);
    const Font font("built-in", Font::builtIn()->file());
    auto measure = [&] {
        float width = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            width += font.advance(text[i], 16);
            // The first character has none before it, so n characters take n advances and n - 1
            // kernings.
            if (i > 0) width += font.kerning(text[i - 1], text[i], 16);
        }
        return width;
    };
    // An untimed pass over the whole text fills the metrics cache, so the loop measures cached
    // lookups alone.
    measure();
    for (auto _ : state) benchmark::DoNotOptimize(measure());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FontAdvanceAndKerning)->Arg(64)->Arg(1024)->Arg(16384);

// Recording a frame of 2,000 sprites.
void BM_RecordSprites(benchmark::State& state) {
    makeSprites(2000);
    for (auto _ : state) {
        // The scene stays unchanged between iterations, so each one records the same sprites.
        benchmark::DoNotOptimize(RenderRecorder::record().passes.size());
    }
    MainLoop::reset();
}
BENCHMARK(BM_RecordSprites)->Unit(benchmark::kMicrosecond);

// The SDL2 offscreen draw of that frame.
void BM_SdlOffscreenSprites(benchmark::State& state) {
    makeSprites(2000);
    auto backend = SdlBackend::offscreen(1280, 720);
    // Recorded once, outside the loop, so that the timing covers just the backend's present of an
    // unchanging frame.
    const RenderFrame& frame = RenderRecorder::record();
    for (auto _ : state) backend->present(frame);
    MainLoop::reset();
}
BENCHMARK(BM_SdlOffscreenSprites)->Unit(benchmark::kMillisecond);

}  // namespace
