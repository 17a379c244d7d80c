/*
 * Runs the single loading screen: its creation from a built-in template, its picture, its tips,
 * its progress bar and its delayed hiding. show and setPrgress record their settings in members,
 * so they can be called before Start has found the children, and Start then applies them. Timers
 * from the "default" manager change the tip and repeat checkhide until the screen may close.
 * changeScene moves the screen under the current UIRoot and shows or hides it according to the
 * scene type being left.
 */
#include "ui/LoadingScreen.h"

#include <random>

#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/MyUISettings.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/UrlManager.h"
#include "ui/AspectUtility.h"
#include "ui/ConnectingView.h"
#include "ui/LoadProgressBar.h"
#include "ui/QOR_PopupUtil.h"
#include "ui/SimpleBg.h"
#include "world/QOR_MapConfig.h"

namespace {

const engine::ComponentRegistration<LoadingScreen> registration(engine::ComponentModule::MainGame,
                                                                "LoadingScreen");

std::mt19937& randomness() {
    // Seeded once, on first use, and shared by the later draws.
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Both bounds are included, and low must not exceed high.
int uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(randomness());
}

std::shared_ptr<QOR_FrameTimer> timers() {
    return QOR_FrameTimerManager::getInstance("default");
}

engine::Transform* uiRoot() {
    engine::GameObject* root = engine::GameObject::find("UIRoot");
    return root ? root->transform() : nullptr;
}

// The main UI font, once it is loaded.
void useMainFont(engine::Text& label) {
    if (const auto& font = MyUISettings::HeitiFont()) label.setFont(font);
}

}  // namespace

LoadingScreen::LoadingScreen()
    : _msgArr(QOR_Language::msgArr.begin(), QOR_Language::msgArr.end()) {}

// Returns the live screen or builds one. Callers must expect null when the template is missing or
// does not parse.
LoadingScreen* LoadingScreen::getInstance() {
    if (LoadingScreen* live = instance.get()) return live;
    auto text = engine::Application::builtInText(kTemplate);
    auto prefab = text ? engine::Prefab::parse(*text, kTemplate) : nullptr;
    if (!prefab) {
        engine::Log::error("LoadingScreen: no built-in template");
        return nullptr;
    }
    engine::GameObject* go = prefab->instantiate();
    auto* screen = go->addComponent<LoadingScreen>();
    instance = screen;
    go->setName(kTemplate);
    go->transform()->setLocalScale({1, 1, 1});
    screen->moveIntoScene();
    return screen;
}

void LoadingScreen::moveIntoScene() {
    engine::Transform* root = uiRoot();
    // Without a UIRoot the screen stays where it is; changeScene tries again.
    if (!root) return;
    if (!root->gameObject()->getComponent<AspectUtility>()) {
        root->gameObject()->addComponent<AspectUtility>();
    }
    gameObject()->setLayer(root->gameObject()->layer());
    transform()->setParent(root, true);
    // Scale and position are relative to the parent, so they are set after the parenting.
    transform()->setLocalScale({1, 1, 1});
    transform()->setLocalPosition({0, 0, -5000});
}

engine::GameObject* LoadingScreen::bar() const {
    LoadProgressBar* progress = loadBar.get();
    return progress ? progress->gameObject() : nullptr;
}

void LoadingScreen::Start() {
    if (engine::Transform* tips = transform()->find("TitleBg/tipsLabel")) {
        _tipsLabel = tips->gameObject()->getComponent<engine::Text>();
        if (engine::Text* label = _tipsLabel.get()) useMainFont(*label);
        tips->gameObject()->setActive(true);
    }
    if (engine::Transform* picture = transform()->find("bgs")) {
        bgs = picture->gameObject()->addComponent<SimpleBg>();
    }
    QOR_MapConfig::updateScreen();
    // Needs bgs, which was added just above. If show ran earlier, index1 holds the picture number
    // it asked for.
    setBg(index1);
    engine::RectTransform::of(gameObject())->setSizeDelta({0, 0});
    if (SimpleBg* picture = bgs.get(); picture && _type != ENTER_LOAD) {
        picture->gameObject()->setActive(true);
    }
    if (engine::Transform* barObject = transform()->find("loadBar")) {
        auto* progress = barObject->gameObject()->addComponent<LoadProgressBar>();
        loadBar = progress;
        // Replays the caption, value and visibility that setPrgress stored while there was no bar.
        progress->setText(barStr);
        progress->setValue(barValue);
        barObject->gameObject()->setActive(isBarVisible);
    }
    startShowTime = engine::Time::time();
    onFrame();
}

void LoadingScreen::show(int type, int pro, int setPic) {
    startShowTime = engine::Time::time();
    // A visible screen is set up again only by BEGIN_LOAD. The start time above is renewed in
    // either case, so the minimum showing time counts from the latest call.
    if (type != BEGIN_LOAD && _isShow) return;
    ConnectingView::Hide();
    timers()->add("onFrame", 250, 0, VoidCallback::bind(this, &LoadingScreen::onFrame));
    onFrame();
    gameObject()->setActive(true);
    _isShow = true;
    _type = type;
    if (type != BEGIN_LOAD) {
        uiPanelDepth = QOR_PopupUtil::getNewDepth() + 150;
        // Clears the caption left from an earlier showing along with setting the new value.
        setPrgress("", pro);
    } else {
        uiPanelDepth = 0;
        setPrgress("", 0);
    }
    setBg(setPic);
    transform()->setLocalScale({1, 1, 1});
}

void LoadingScreen::hide(VoidCallback ff) {
    if (!_isShow) return;
    // The first callback waiting wins; one passed while another is pending is dropped. If the
    // screen is not shown, the callback is not run at all.
    if (ff && !_hideFun) _hideFun = ff;
    checkhide();
}

// Only ENTER_LOAD has to stay up for MINI_SHOW_TIME; the other types close at once. Until then a
// timer repeats this check and the bar creeps forward.
void LoadingScreen::checkhide() {
    double elapsed = engine::Time::time() - startShowTime;
    if (elapsed >= MINI_SHOW_TIME || _type != ENTER_LOAD) return _hide();
    auto check = VoidCallback::bind(this, &LoadingScreen::checkhide);
    // This method runs again from its own timer, so the check prevents a second one from being
    // added.
    if (!timers()->hasFunction(check)) timers()->add("checkhide", 5, 0, check);
    // Adds half the remaining distance per second elapsed: from 40 after 0.5 s it gives 40 + 0.5 *
    // 60 * 0.5 = 55. The result becomes the new barValue, so the next step starts from there, and
    // setPrgress caps it at 100.
    int creep = static_cast<int>(barValue + elapsed * (100 - barValue) * 0.5);
    setPrgress(barStr, creep);
}

void LoadingScreen::_hide() {
    // The timers are found by an equal binding of the same method, so these must match the
    // bindings used when adding them.
    timers()->removeCallback(VoidCallback::bind(this, &LoadingScreen::checkhide));
    timers()->removeCallback(VoidCallback::bind(this, &LoadingScreen::onFrame));
    isBarVisible = false;
    _isShow = false;
    gameObject()->setActive(false);
    if (!_hideFun) return;
    // Copied and cleared before the call, so the callback can show the screen again and register a
    // new callback without it being lost. It runs last, when the screen is already marked hidden.
    VoidCallback callback = _hideFun;
    _hideFun = {};
    callback();
}

void LoadingScreen::setPrgress(const std::string& str, int value) {
    barStr = str;
    isBarVisible = value > 0;
    LoadProgressBar* progress = loadBar.get();
    if (progress) progress->setText(barStr);
    if (value > 100) value = 100;
    // Stored even when there is no bar yet, so that Start can apply it. A value of 0 or less
    // updates only the stored state and the caption.
    barValue = value;
    if (value <= 0 || !progress) return;
    progress->gameObject()->setActive(true);
    progress->setText(str);
    progress->setValue(value);
}

void LoadingScreen::onFrame() {
    engine::Text* label = _tipsLabel.get();
    // An empty message list would give uniform an upper bound of -1.
    if (!label || _msgArr.empty()) return;
    msgIndex = uniform(0, static_cast<int>(_msgArr.size()) - 1);
    useMainFont(*label);
    label->setText(TextMgr::getUITranslation(_msgArr[msgIndex]));
}

void LoadingScreen::setBg(int v) {
    // Kept before the check for a picture, so a number chosen before Start is not lost.
    index1 = v;
    SimpleBg* picture = bgs.get();
    if (!picture) return;
    // Set before the address, so the handler is in place when loading ends.
    picture->loadOverFun = [this](const std::string& url) { OnBgloadComplete(url); };
    std::string file;
    if (_type == CODE_UPDATE || _type == BEGIN_LOAD) {
        file = _type == CODE_UPDATE ? "loading/login_bg.jpg" : "loading/loading1.jpg";
        index1 = 1;
    } else {
        // A v of 0 draws one of seven pictures at random; any other number names the picture
        // directly. index1 remembers the outcome.
        int n = v != 0 ? v : uniform(1, 7);
        index1 = n;
        file = "loading/loading" + std::to_string(n) + ".jpg";
    }
    picture->setUrl(UrlManager::GetImagesPath(file));
}

void LoadingScreen::OnBgloadComplete(const std::string&) {
    // The default loading picture stays until this screen's own has loaded, so there is something
    // to see in between.
    destroyNamed("UIRoot/DefaultLoading");
}

void LoadingScreen::destroyNamed(const char* name) {
    if (engine::GameObject* found = engine::GameObject::find(name)) {
        engine::Object::destroyImmediate(found);
    }
}

// Acts on the type of the scene being left; the new type is ignored. The screen moves to the
// current UIRoot first, and other types change nothing.
void LoadingScreen::changeScene(int oldType, int) {
    switch (oldType) {
        case 0:
            moveIntoScene();
            if (_isShow) checkhide();
            destroyNamed("autoUpdate");
            destroyNamed("AutoUpdate");
            return;
        case 2:
            moveIntoScene();
            show(BEGIN_LOAD, 100, 0);
            destroyNamed("codeUpdate");
            destroyNamed("CodeUpdate");
            return;
        case 3:
            moveIntoScene();
            show(ENTER_LOAD, 0, 0);
            return;
        default:
            return;
    }
}

void LoadingScreen::dispose() {
    if (_isShow) checkhide();
    _isShow = false;
    if (LoadProgressBar* progress = loadBar.get()) engine::Object::destroy(progress);
    if (SimpleBg* picture = bgs.get()) {
        picture->Unload();
        engine::Object::destroy(picture);
    }
    // Cleared here, so the next getInstance builds a new screen instead of returning the one being
    // destroyed.
    instance.reset();
    engine::Object::destroy(gameObject());
}
