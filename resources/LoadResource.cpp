/*
 * Preloads the shared UI resources along three roads that run side by side, each built on
 * startFetch and fetch. The atlases and the fonts are lists consumed from the front: the arrival
 * callback stores the result, erases the first name and starts the next fetch, while the shader is
 * a single fetch. Results land in the static state of MyUISettings, which is how a later component
 * knows what is still missing. The roads share one count of running fetches and one failure flag,
 * and the last fetch to end turns them into resFailed.
 */
#include "resources/LoadResource.h"

#include <algorithm>

#include "data/MyUISettings.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/assets/Font.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "resources/BundleOpeningRule.h"
#include "resources/LoadManager.h"
#include "resources/LoadRequest.h"
#include "resources/UrlManager.h"
#include "ui/TipDialog.h"

namespace {

const engine::ComponentRegistration<LoadResource> registration(engine::ComponentModule::MainGame,
                                                               "LoadResource");

constexpr std::string_view kAtlasFolder = "atlasnew";
constexpr std::string_view kFontFolder = "ui/font";
constexpr std::string_view kShader = "shader";

std::string address(std::string_view name) {
    return std::string(UrlManager::GetRealResourcesRootPath(name, false).rsUrl);
}

bool anyAtlasMissing(const LoadResource::AtlasMap& dic) {
    // The empty map is tested on its own because any_of is false for an empty range, which would
    // read as nothing missing.
    return dic.empty() ||
           std::any_of(dic.begin(), dic.end(), [](const auto& entry) { return !entry.second; });
}

}  // namespace

// Needs both lists whole, so it has to run before the chains begun in Start erase names from them.
void LoadResource::Awake() {
    auto& preloaded = LoadManager::m_preloadedRes;
    for (const auto& name : newlst) preloaded.insert(UrlManager::ModelPath(name, kAtlasFolder));
    for (const auto& name : fontList) preloaded.insert(UrlManager::ModelPath(name, kFontFolder));
    preloaded.insert(std::string(kShader));
}

void LoadResource::Start() {
    // Only fetch raises the flag, so it stays down when everything is already held and no fetch
    // starts.
    resFailed = false;
    // A failed atlas is registered without a bundle; a retry fetches the missing ones again.
    if (anyAtlasMissing(MyUISettings::atalasNewDic))
        loadAtlas(MyUISettings::atalasNewDic, newlst, std::string(kAtlasFolder));
    // Begins at the first font even if only the second is missing, since loadFont passes over a
    // font already held.
    if (!MyUISettings::HeitiFont() || !MyUISettings::HKYTFont()) loadFont(fontList.front());
    if (!MyUISettings::shaderAB) loadShader();
    loadLanguage();
}

bool LoadResource::hasFontObject(std::string_view name) {
    if (name == "heiti_font") return MyUISettings::HeitiFont() != nullptr;
    if (name == "hkyt_font") return MyUISettings::HKYTFont() != nullptr;
    return false;
}

void LoadResource::loadAtlas(AtlasMap& dic, std::vector<std::string>& lst, std::string folder) {
    if (lst.empty()) return;
    const std::string name = lst.front();
    // The map and the list are captured by reference and must outlive the fetch; Start passes
    // static state and the component's own list. The folder is copied.
    auto next = [this, &dic, &lst, folder] {
        lst.erase(lst.begin());
        loadAtlas(dic, lst, folder);
    };
    auto held = dic.find(name);
    // With "common" already held, its name is erased and "icon" is looked at next, without a
    // fetch.
    if (held != dic.end() && held->second) {
        next();
        return;
    }
    const std::string relative = UrlManager::ModelPath(name, folder);
    engine::Log::info("----------------------------" + relative);
    startFetch(relative, LoadManager::checkLoadFilePath(address(relative)),
               [&dic, name, next](std::shared_ptr<engine::Bundle> bundle) {
                   dic.insert_or_assign(name, std::move(bundle));
                   // Runs after a failure too, so one lost atlas does not hold back the names
                   // behind it.
                   next();
               });
}

void LoadResource::loadFont(std::string name) {
    if (hasFontObject(name)) {
        nextFont();
        return;
    }
    const std::string where = address(UrlManager::ModelPath(name, kFontFolder));
    engine::Log::info("File Name is ...:" + where);
    startFetch(name, where, [this, name](std::shared_ptr<engine::Bundle> bundle) {
        auto font = bundle ? engine::Font::fromBundle(*bundle, name) : nullptr;
        // fetch marks only a missing bundle as failed, so a bundle that lacks its font is marked
        // here. This is in time, because fetch tests the flag after arrived returns.
        if (bundle && !font) {
            engine::Log::error("字体包中没有字体:" + name);
            anyFailed_ = true;
        }
        if (name == "heiti_font") MyUISettings::HeitiFont(std::move(font));
        if (name == "hkyt_font") MyUISettings::HKYTFont(std::move(font));
        nextFont();
    });
}

void LoadResource::nextFont() {
    fontList.erase(fontList.begin());
    if (!fontList.empty()) loadFont(fontList.front());
}

void LoadResource::loadShader() {
    const std::string where = address(kShader);
    engine::Log::info("loadShader Name is ...:" + where);
    startFetch(std::string(kShader), where, [](std::shared_ptr<engine::Bundle> bundle) {
        // The models' materials find the bundle's shaders by name.
        if (bundle) engine::Shader::addAll(bundle->loadAll());
        // Stays null after a failure, which is what Start tests in a later step.
        MyUISettings::shaderAB = std::move(bundle);
    });
}

void LoadResource::loadLanguage() {
    // Runs outside startFetch, so it is not counted in runningFetches_ and cannot raise resFailed.
    startRoutine(TextMgr::loadLanguage("当前语言:"));
}

std::shared_ptr<engine::Bundle> LoadResource::GetAssetBundle(const engine::WebRequest& request) {
    // Null makes fetch count the attempt as failed and try again while attempts remain.
    if (request.hasError() || request.bytes().empty()) return nullptr;
    return BundleOpeningRule::open(request, "解密文件1:", "AB获取失败1:");
}

void LoadResource::offerRetry(engine::GameObject* host) {
    if (!resFailed || !host) return;
    // One dialog per failure: the polls that follow find the flag down until the retry fails.
    resFailed = false;
    // The button is pressed later, when host may be gone, so the object is looked up again at that
    // moment. The added component starts with full lists.
    engine::Ref<engine::GameObject> where(host);
    auto retry = VoidCallback::withKey(engine::DelegateKey::named(host, "retryPreload"), [where] {
        if (auto* object = where.get()) object->addComponent<LoadResource>();
    });
    TipDialog::Show(QOR_Language::getValue(10001), std::move(retry), {},
                    QOR_Language::getValue(10002), std::nullopt, 1, 0, 1, 420, 250);
}

void LoadResource::startFetch(std::string name, std::string address, Arrival arrived) {
    // Counted before the routine starts, so the decrement at the end of fetch has its matching
    // increment.
    ++runningFetches_;
    startRoutine(fetch(std::move(name), std::move(address), std::move(arrived)));
}

engine::Routine LoadResource::fetch(std::string name, std::string address, Arrival arrived) {
    const std::string encoded = LoadRequest::EncodePath(address, "", "", true);
    std::shared_ptr<engine::Bundle> bundle;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // The shift doubles the wait: attempt 2 waits 1 × 1 second and attempt 3 waits 1 × 2, so
        // three failures include 3 seconds of waiting.
        if (attempt > 1) co_await engine::waitRealSeconds(kRetrySpacing * (1 << (attempt - 2)));
        auto request = engine::WebRequest::get(encoded);
        request->setPriority(engine::WebRequest::Priority::High);
        request->send();
        co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
        bundle = GetAssetBundle(*request);
        if (bundle) break;
        engine::Log::warning("预加载资源获取失败(" + std::to_string(attempt) + "/" +
                             std::to_string(kAttempts) + "):" + address + " " + request->error());
    }
    if (!bundle) {
        engine::Log::error("预加载资源获取失败，请重试:" + name);
        anyFailed_ = true;
    }
    // Must come before the decrement. With an atlas, a font and the shader running the count is 3;
    // an atlas that starts its successor here makes it 4, and its own end brings it back to 3.
    arrived(std::move(bundle));
    // The chains start their next fetch inside arrived, so the step has ended only at zero.
    if (--runningFetches_ == 0 && anyFailed_) resFailed = true;
}
