#include <benchmark/benchmark.h>

#include <string>

#include "data/TextMgr.h"
#include "data/TextTranslator.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// A language file translating every label's text, in one of two wordings.
std::string languageFile(int labels, const char* wording) {
    std::string file;
    for (int i = 0; i < labels; ++i) {
        file += "标签" + std::to_string(i) + "\n" + wording + std::to_string(i) + "\n";
    }
    return file;
}

// Live translators over `count` labels under one canvas, started by one frame.
void makeTranslatedLabels(int count) {
    engine::MainLoop::reset();
    TextMgr::reset();
    engine::Time::useManualClock();
    engine::Application::setScreenSize(1280, 720);
    auto* root = engine::GameObject::create("Canvas");
    root->addComponent<engine::Canvas>();
    engine::RectTransform::of(root);
    for (int i = 0; i < count; ++i) {
        auto* object = engine::GameObject::create("Label");
        object->transform()->setParent(root->transform(), false);
        engine::RectTransform::of(object)->setSizeDelta({200, 40});
        object->addComponent<engine::Text>()->setText("标签" + std::to_string(i));
        object->addComponent<TextTranslator>();
    }
    engine::Time::advanceManualClock(1.0 / 30);
    engine::MainLoop::runFrame();
}

// One language switch: the file rebuilt and every live translator re-shown (one frame at 30 fps
// is 33 ms).
void BM_LanguageSwitch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    makeTranslatedLabels(count);
    const std::string files[] = {languageFile(count, "Label "), languageFile(count, "Étiquette ")};
    int next = 0;
    for (auto _ : state) {
        TextMgr::reloadUITranslation(engine::asBytes(files[next]));
        next ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * count);
    engine::MainLoop::reset();
    TextMgr::reset();
}
BENCHMARK(BM_LanguageSwitch)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The translators alone, with the translations in place.
void BM_OnChangeLanguage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    makeTranslatedLabels(count);
    TextMgr::reloadUITranslation(engine::asBytes(languageFile(count, "Label ")));
    for (auto _ : state) TextMgr::OnChangeLanguage();
    state.SetItemsProcessed(state.iterations() * count);
    engine::MainLoop::reset();
    TextMgr::reset();
}
BENCHMARK(BM_OnChangeLanguage)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
