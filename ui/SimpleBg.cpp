/*
 * Takes a new address in setUrl, drops the old picture and its pending load through Unload, then
 * asks LoadManager for the new one with the image at alpha 0. onArrival keeps the loaded resource
 * in curParam, puts its texture on the image and raises alpha to 1; onFailure retries a loading
 * picture from the package. A size given to setSize waits in w and h until the next Update applies
 * it. The resource is taken and returned under one owner name, kOwner.
 */
#include "ui/SimpleBg.h"

#include <filesystem>
#include <system_error>

#include "core/utility.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

const engine::ComponentRegistration<SimpleBg> registration(engine::ComponentModule::MainGame,
                                                           "SimpleBg");

constexpr const char* kFileScheme = "file:";
constexpr const char* kLoadingPicture = "loading/loading";

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::filesystem::path localPathOf(const std::string& url) {
    std::string_view path(url);
    path.remove_prefix(startsWith(url, "file://") ? 7 : 5);
    return std::filesystem::path(path);
}

// path must already be canonical; only root is made so here. With root "/data/app",
// "/data/app/pic/a.png" gives "pic/a.png" and passes, while "/data/other/a.png" gives
// "../other/a.png" and fails. An empty root matches nothing.
bool isUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
    if (root.empty()) return false;
    std::error_code error;
    auto base = std::filesystem::weakly_canonical(root, error);
    if (error) return false;
    auto relative = path.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

}  // namespace

bool SimpleBg::isAppLocalFile(const std::string& url) {
    std::error_code error;
    // Links and ".." are resolved first, so the folder test sees where the file really lies:
    // "/data/app/../other/a.png" is judged as "/data/other/a.png".
    auto path = std::filesystem::weakly_canonical(localPathOf(url), error);
    if (error || !path.is_absolute()) return false;
    using engine::Application;
    return isUnder(path, Application::packageFolder()) ||
           isUnder(path, Application::storageFolder()) ||
           isUnder(path, Application::temporaryCacheFolder());
}

engine::RawImage* SimpleBg::texture() {
    if (auto* image = _texture.get()) return image;
    auto* image = gameObject()->getComponent<engine::RawImage>();
    if (!image) image = gameObject()->addComponent<engine::RawImage>();
    transform()->setLocalScale({1, 1, 1});
    _texture = image;
    return image;
}

void SimpleBg::setUrl(const std::string& url) {
    if (url == _url) return;
    // The old load is dropped before LoadUrl overwrites l_url, since Unload needs the old address
    // to find it.
    Unload();
    _url = url;
    LoadUrl(url);
}

void SimpleBg::LoadUrl(const std::string& url) {
    engine::RawImage* image = texture();
    if (!image || url.empty()) return;
    _url = url;
    l_url = url;
    auto colour = image->color();
    colour.a = 0;
    image->setColor(colour);
    auto arrival = LoadRequest::DownCompleteDelegate::bind(this, &SimpleBg::onArrival);
    auto failure = LoadRequest::ErrorDelegate::bind(this, &SimpleBg::onFailure);
    auto& loader = LoadManager::getInstance();
    if (!startsWith(url, kFileScheme)) {
        loader.LoadImg(url, arrival, {}, failure, {}, 2, 5);
        return;
    }
    if (!isAppLocalFile(url)) {
        engine::Log::error("SimpleBg: refused a local picture outside the app's folders: " + url);
        return;
    }
    loader.Load(LoadFileType::IMG, url, arrival, {}, 2, failure, {}, 5, true);
}

void SimpleBg::onArrival(LoadRequest& request, const std::any&) {
    engine::RawImage* image = _texture.get();
    if (isDestroying() || !image) return;
    curParam = LoadManager::getInstance().getResource(request, kOwner);
    if (!curParam) return;
    image->setTexture(curParam->texture2d);
    // w and h start at 1, so the picture's own size is stored only if one of them was set to 0.
    // Then both are replaced: 0 by 300 with a 512 by 256 picture becomes 512 by 256.
    if ((w == 0 || h == 0) && curParam->texture2d) {
        w = curParam->texture2d->width();
        h = curParam->texture2d->height();
    }
    image->transform()->setLocalScale({1, 1, 1});
    if (loadOverFun) loadOverFun(curParam->url);
    // setGray keeps the alpha it finds, so the colour is read again after it to raise alpha
    // without losing the tint.
    setGray(_isGray);
    auto colour = image->color();
    colour.a = 1;
    image->setColor(colour);
}

void SimpleBg::onFailure(LoadRequest& request) {
    const std::string& address = request.requestURl();
    // Other pictures get no second try. If the package copy fails too, setUrl is given the address
    // it already holds and returns, which ends the retries.
    if (address.find(kLoadingPicture) == std::string::npos) return;
    // A loading picture missing from the downloads is taken from the package once.
    std::string file = address.substr(address.find_last_of('/') + 1);
    setUrl(UrlManager::GetInlayFilePath("images/loading/" + file));
}

void SimpleBg::setGray(bool show) {
    _isGray = show;
    engine::RawImage* image = _texture.get();
    if (!image) return;
    float alpha = image->color().a;
    image->setColor(show ? engine::Color{0, 1, 1, alpha} : engine::Color{1, 1, 1, alpha});
}

void SimpleBg::setLocation(float x, float y, float z) {
    transform()->setLocalPosition({x, y, z});
}

void SimpleBg::setSize(int width, int height) {
    w = width;
    h = height;
    isChange = true;
}

void SimpleBg::Update() {
    if (!isChange) return;
    changeSize();
    isChange = false;
}

void SimpleBg::changeSize() {
    engine::RawImage* image = texture();
    image->transform()->setLocalScale({1, 1, 1});
    utility::SetRectTransformSize(engine::RectTransform::of(image->gameObject()),
                                  {static_cast<float>(w), static_cast<float>(h)});
}

void SimpleBg::Unload() {
    auto& loader = LoadManager::getInstance();
    if (curParam) {
        loader.returnResource(curParam, kOwner);
        curParam.reset();
    }
    if (l_url.empty()) return;
    // Binding the same object and method as LoadUrl did names the delivery to drop.
    loader.removeLoad(l_url, LoadRequest::DownCompleteDelegate::bind(this, &SimpleBg::onArrival));
    l_url.clear();
}

void SimpleBg::OnDestroy() {
    Unload();
    _texture.reset();
}
