/*
 * Takes the login scene from loading to the login panel. Start launches the script load, the
 * manifest load and the loading of the banhao_cfg table, then polls init until resources and
 * scripts are both ready. init does its set-up once and schedules the automatic click; a click by
 * the player cancels that and opens the login panel. One background picture is shared: it moves to
 * the login panel and comes back when this panel is enabled again.
 */
#include "core/StartPanel.h"

#include <charconv>

#include "core/QOR_FrameTimerManager.h"
#include "core/RemoteLogSender.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
#include "engine/assets/DataAsset.h"
#include "engine/audio/AudioListener.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "interp/host/ScriptManager.h"
#include "net/Loginregister.h"
#include "net/NetworkDispatcherComponent.h"
#include "resources/BundleOpeningRule.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadRequest.h"
#include "resources/LoadResource.h"
#include "resources/ServerConfig.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "ui/AspectUtility.h"
#include "ui/SimpleBg.h"
#include "world/AudioManager.h"
#include "world/QOR_MapConfig.h"

namespace {

const engine::ComponentRegistration<StartPanel> registration(engine::ComponentModule::MainGame,
                                                             "StartPanel");

constexpr const char* kBanHao = "banhao_cfg";

// Accepts null, so callers can pass a lookup result directly, and adds the component only when it
// is absent.
void addAspect(engine::GameObject* object) {
    if (object && !object->getComponent<AspectUtility>()) object->addComponent<AspectUtility>();
}

// Back under `parent` at local position zero and scale one.
void moveUnder(engine::Transform* child, engine::Transform* parent) {
    child->setParent(parent, false);
    child->setLocalPosition({0, 0, 0});
    child->setLocalScale({1, 1, 1});
}

// An integer field of a table row, read through its text; none when absent or not a number.
std::optional<float> rowNumber(const engine::Json& row, const char* key) {
    auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    // Both 156 and "156" are accepted, since a number is first turned into text. 12.5 gives none,
    // because the integer parse stops at the dot.
    std::string text = found->is_string() ? found->get<std::string>() : found->dump();
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return static_cast<float>(value);
}

// Half a pair counts as none, so the caller falls back to both default values together.
std::optional<engine::Vector2> rowPair(const engine::Json& row, const char* a, const char* b) {
    auto first = rowNumber(row, a);
    auto second = rowNumber(row, b);
    if (!first || !second) return std::nullopt;
    return engine::Vector2{*first, *second};
}

}  // namespace

std::optional<engine::Color> StartPanel::versionColor(std::string_view hex) {
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // The whole text must be hexadecimal digits that fit in 32 bits; a leading "#" or "0x" is
    // refused.
    if (hex.empty() || ec != std::errc{} || end != hex.data() + hex.size()) return std::nullopt;
    auto channel = [value](int shift) { return float((value >> shift) & 0xFF) / 255.0f; };
    // The highest byte comes first: "FF8000FF" gives 1, about 0.5, 0 and 1. Shorter text fills the
    // low bytes, so "FF" sets only the last channel.
    return engine::Color(channel(24), channel(16), channel(8), channel(0));
}

std::string StartPanel::versionText() {
    std::string text = QOR_Language::getValue(107415) + GameConfigParams::getParam("packversion") +
                       "." + GameConfigParams::getParam("resversion");
    if (GameConfigParams::hasParam("patchconfig"))
        text += "(" + GameConfigParams::getParam("patchconfig") + ")";
    return text;
}

void StartPanel::Start() {
    // The timers below refer to operations by these names, so they are registered before anything
    // is scheduled.
    registerOperation("init", [this] { init(); });
    registerOperation("AutoClickLogin", [this] { AutoClickLogin(); });
    // The callback comes once the hot-fix load has ended, loaded or not; the panel may be gone.
    engine::Ref<StartPanel> self(this);
    ScriptManager::Instance().Start([self] {
        if (self) self->hotfixScriptStartComplete();
    });
    ensureMainCamera();
    startRoutine(LoadManager::getInstance().loadManifest());
    startRoutine(loadBanHao());
    if (!MyUISettings::resReady()) {
        if (auto* parent = ancestor(1)) parent->addComponent<LoadResource>();
    }
    // When everything is ready already, no poll is needed. Otherwise init is called again and
    // again until its own check passes and it cancels the repeat.
    if (MyUISettings::resReady() && scriptLoaded) {
        init();
    } else {
        invokeRepeating("init", kReadyPoll, kReadyPoll);
    }
    QOR_MapConfig::updateScreen();
    // Without a "bg" child the reference stays empty, and the methods that move the picture then
    // do nothing.
    if (auto* child = transform()->find("bg")) bg = child->gameObject()->addComponent<SimpleBg>();
    AudioManager::play("LOGIN_WIN_BG");
    createDontDestroyObject();
}

void StartPanel::OnEnable() {
    // Empty until Start has found the picture. A later enable takes it back from the login panel,
    // where ToLoginPanel put it.
    if (auto* picture = bg.get()) moveUnder(picture->transform(), transform());
}

void StartPanel::Update() {
    QOR_FrameTimerManager::frameHandleOncePerFrame();
}

// Zero levels give this object itself; a walk past the root gives null.
engine::GameObject* StartPanel::ancestor(int levels) const {
    engine::Transform* at = transform();
    for (int i = 0; i < levels && at; ++i) at = at->parent();
    return at ? at->gameObject() : nullptr;
}

void StartPanel::ensureMainCamera() {
    if (engine::Camera::main()) return;
    auto* object = engine::GameObject::create("Main Camera");
    object->setTag("MainCamera");
    auto* camera = object->addComponent<engine::Camera>();
    // With an empty mask this camera draws no objects; it gives the scene a main camera and a
    // place for the audio listener.
    camera->setCullingMask(0);
    camera->setDepth(-1);
    object->addComponent<engine::AudioListener>();
}

void StartPanel::init() {
    // Reached at every poll while resources are missing. Readiness is read again on the next line,
    // after the offer.
    if (!MyUISettings::resReady()) LoadResource::offerRetry(ancestor(1));
    if (!MyUISettings::resReady() || !scriptLoaded) return;
    // Ends the poll, so the listeners below are added only once. It names no operation and so
    // cancels all of them, which is why it must come before the automatic click is scheduled.
    cancelInvoke();
    ready = true;
    addAspect(engine::GameObject::find("UIRoot"));
    if (auto* camera = engine::Camera::main()) addAspect(camera->gameObject());
    if (GameConfigParams::hasParam("versioncolor")) {
        auto color = versionColor(GameConfigParams::getParam("versioncolor"));
        // A colour that cannot be parsed leaves the label as it is.
        if (color && lblVersion) lblVersion->setColor(*color);
    }
    // The parameter's presence hides the menu, whatever its value.
    if (auto* menu = btnMenu.get()) menu->setActive(!GameConfigParams::hasParam("nosdkmenu"));
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    engine::Application::setRunInBackground(true);
    using Click = engine::Delegate<void()>;
    if (auto* start = btnStart.get(); start && start->getComponent<engine::Button>())
        start->getComponent<engine::Button>()->onClick().addListener(
            Click::bind(this, &StartPanel::OnLoginClick));
    if (auto* menu = btnMenu.get(); menu && menu->getComponent<engine::Button>())
        menu->getComponent<engine::Button>()->onClick().addListener(
            Click::bind(this, &StartPanel::OnShowSdkMenu));
    invoke("AutoClickLogin", kAutoClickDelay);
    if (auto* label = lblVersion.get()) label->setText(versionText());
    RemoteLogSender::updateURL();
}

void StartPanel::OnLoginClick() {
    // Otherwise the automatic click would still fire after the player's own.
    cancelInvoke("AutoClickLogin");
    ToLoginPanel();
}

void StartPanel::ToLoginPanel() {
    ServerConfig::initLocalTest();
    Loginregister::CreateLoginPanel(this);
    // If the reference is still empty after the call above, a sibling object named "LoginPanel" is
    // used.
    if (!loginPanel) {
        if (auto* parent = transform()->parent(); parent && parent->find("LoginPanel"))
            loginPanel = parent->find("LoginPanel")->gameObject();
    }
    auto* picture = bg.get();
    auto* target = loginPanel.get();
    // With no picture or no login panel, the picture stays where it is.
    if (!picture || !target) return;
    moveUnder(picture->transform(), target->transform());
    // The first sibling is drawn first, so the picture lies behind the panel's other contents.
    picture->transform()->setSiblingIndex(0);
}

void StartPanel::OnShowSdkMenu() {
    SDKInterface::ShowSdkMenu({});
}

// Fetches a bundle, takes the text asset out of it and stores its JSON as the table that
// showRegulatoryLogo reads. Start does not wait for it, so a failure costs only the logo, not the
// login.
engine::Routine StartPanel::loadBanHao() {
    std::string path = LoadManager::checkLoadFilePath(
        UrlManager::GetRealResourcesRootPath(std::string("ui/lang/") + kBanHao, false).rsUrl);
    engine::Log::info("加载版号:" + path);
    auto request = engine::WebRequest::get(LoadRequest::EncodePath(path, "", "", true));
    request->setPriority(engine::WebRequest::Priority::High);
    request->send();
    // The raw pointer stays valid during the wait, because the suspended routine keeps the request
    // itself alive.
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    if (request->hasError()) engine::Log::info(request->error());
    // A failed request and an empty answer both become a null bundle, so they share the one
    // failure exit below.
    auto bundle = request->hasError() || request->bytes().empty()
                      ? nullptr
                      : BundleOpeningRule::open(*request, "解密文件1:", "AB获取失败1:");
    auto text =
        bundle ? bundle->load<engine::DataAsset>(kBanHao, engine::AssetKind::Text) : nullptr;
    if (!text) {
        engine::Log::error("版号加载失败");
        co_return;
    }
    auto tree = engine::JsonReader::parse(std::string_view(
        reinterpret_cast<const char*>(text->bytes().data()), text->bytes().size()));
    // Unloaded only after the parse, which reads the asset's bytes in place.
    bundle->unload(true);
    // A failed parse stores nothing; the logo step still runs and uses whatever table is already
    // there.
    if (tree) QOR_ConfigManager::getInstance().putTable(kBanHao, std::move(*tree));
    engine::Log::info("版号加载完成");
    showRegulatoryLogo();
}

// Looks up the current platform's entry and hangs its picture under the "RawImage" child two
// levels up. A missing table, entry, picture name or holder ends it silently. Each call creates a
// new object, so it is meant to run once per panel.
void StartPanel::showRegulatoryLogo() {
    auto table = QOR_ConfigManager::getInstance().getJsonTable(kBanHao);
    if (!table || !table->is_object()) return;
    auto entry = table->find(SDKInterface::CUR_PLATFORM());
    if (entry == table->end() || !entry->is_object()) return;
    auto slogo = entry->find("slogo");
    if (slogo == entry->end() || !slogo->is_string() || slogo->get<std::string>().empty()) return;
    auto* grandparent = ancestor(2);
    auto* holder = grandparent ? grandparent->transform()->find("RawImage") : nullptr;
    if (!holder) return;
    auto* logo = engine::GameObject::create("slogo");
    auto* rect = logo->addComponent<engine::RectTransform>();
    logo->transform()->setParent(holder, false);
    logo->transform()->setLocalScale({1, 1, 1});
    // Size and position fall back separately: an entry with w but no h gets 156 by 38, while its
    // valid x and y still apply.
    rect->setSizeDelta(rowPair(*entry, "w", "h").value_or(engine::Vector2{156, 38}));
    rect->setAnchoredPosition(rowPair(*entry, "x", "y").value_or(engine::Vector2{200, 200}));
    logo->addComponent<SimpleBg>()->setUrl(
        UrlManager::GetImagesPath("loading/" + slogo->get<std::string>()));
}

void StartPanel::loadLogoAndBG() {
    // Both holders are children named "RawImage", but under different ancestors, so the background
    // and the logo do not replace each other.
    showBackground(ancestor(2), "loading/login_bg.jpg");
    showBackground(ancestor(1), "loading/vem_logo.png");
}

void StartPanel::showBackground(engine::GameObject* root, const std::string& picture) {
    auto* holder = root ? root->transform()->find("RawImage") : nullptr;
    if (!holder) return;
    auto* object = holder->gameObject();
    auto* background = object->getComponent<SimpleBg>();
    // An existing component is reused, so a repeated call only changes the picture.
    if (!background) background = object->addComponent<SimpleBg>();
    background->setUrl(UrlManager::GetImagesPath(picture));
}

void StartPanel::createDontDestroyObject() {
    // The object outlives the scene, so on a return to the login scene the existing one is kept
    // and no second dispatcher is made.
    if (NetworkDispatcherComponent::instance) return;
    auto* object = engine::GameObject::create("DontDestroyObject");
    engine::SceneManager::dontDestroyOnLoad(object);
    NetworkDispatcherComponent::instance = object->addComponent<NetworkDispatcherComponent>();
    // Set only by the panel that created the object; a later panel leaves its reference unchanged.
    dontDestroyObject = object;
}
