/*
 * Measures one frame of a rich text whose content stays the same while its vertices are marked
 * dirty each time. The setup places a single chat object on a canvas, and every iteration then
 * asks for the mesh and runs one pass of the main loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/MyRichText.h"

namespace {

// A chat text of `characters` characters with one link and one picture per 100 characters.
std::string chatText(int characters) {
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < characters; ++i) {
        std::string chunk = "hi <a href=i" + std::to_string(i) +
                            " color=red>Sword</a> <quad name=e size=20 width=1 height=1 /> ";
        // Padding to exactly 100 characters makes the text length a multiple of 100, so 500 gives
        // five chunks with i from 0 to 4. The markup takes 75 or 76 characters at the sizes used
        // here, so no tag is cut.
        chunk.resize(100, 'x');
        text += chunk;
    }
    return text;
}

// UpdateQuadImage and the mesh with its pictures, click boxes and underlines, once per frame.
void BM_RichTextLayout(benchmark::State& state) {
    engine::Log::setMainThread();
    engine::Log::setEcho(false);
    engine::MainLoop::reset();
    engine::Time::useManualClock();
    auto* root = engine::GameObject::create("Canvas");
    root->addComponent<engine::Canvas>();
    engine::RectTransform::of(root);
    auto* object = engine::GameObject::create("Chat");
    auto* rt = engine::RectTransform::of(object);
    object->transform()->setParent(root->transform(), false);
    rt->setSizeDelta({600, 4000});
    auto* rich = object->addComponent<MyRichText>();
    rich->setFontSize(20);
    rich->setText(chatText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        rich->setVerticesDirty();
        benchmark::DoNotOptimize(rich->mesh().currentVertCount());
        // The clock moves a thirtieth of a second per iteration, so each frame sees the same time
        // step however fast the machine runs.
        engine::Time::advanceManualClock(1.0 / 30);
        engine::MainLoop::runFrame();
    }
    state.counters["links"] = static_cast<double>(rich->hrefInfos().size());
    state.counters["pictures"] = static_cast<double>(rich->imagesPool().size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::MainLoop::reset();
}
BENCHMARK(BM_RichTextLayout)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
