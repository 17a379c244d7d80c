/*
 * Shows an avatar by trying the custom photo first: the texture map shared by all avatars, then a
 * file in the temporary folder, then a download. When the identifier is refused or the download
 * gives no usable picture, LoadHead asks LoadManager for the standard picture instead. That path
 * holds one resource in param, which must be returned to the loader, and keeps the address being
 * loaded in headPath until the load ends.
 */
#include "ui/MyHead.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/MsgUtil.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/AtomicFile.h"
#include "engine/web/WebRequest.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "ui/PolygonImage.h"

namespace {

const engine::ComponentRegistration<MyHead> registration(engine::ComponentModule::MainGame,
                                                         "MyHead");

constexpr int kCacheSide = 128;

// Names both the map entry and the cache file, for example 10023_4. A new headid for the same
// character misses both caches and so leads to a fresh download.
std::string cacheKey(const std::string& charId, std::int32_t headid) {
    return charId + "_" + std::to_string(headid);
}

engine::Bytes readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return engine::Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Accepts digits only: "10023" passes, while an empty string, "-5" and "12/3" are refused. There
// is no limit on length or value.
bool MyHead::isPlainDecimal(std::string_view charId) {
    if (charId.empty()) return false;
    for (char c : charId)
        if (c < '0' || c > '9') return false;
    return true;
}

std::filesystem::path MyHead::cacheFile(const std::string& charId, std::int32_t headid) {
    return engine::Application::temporaryCacheFolder() / (cacheKey(charId, headid) + ".jpg");
}

void MyHead::Awake() {
    img = gameObject()->getComponent<PolygonImage>();
}

void MyHead::show(std::shared_ptr<const engine::Texture> texture) {
    if (PolygonImage* image = img.get()) image->setTexture(std::move(texture));
}

void MyHead::setAlpha(float alpha) {
    PolygonImage* image = img.get();
    if (!image) return;
    // Changes a copy of the colour, so the red, green and blue parts stay as they were.
    auto colour = image->color();
    colour.a = alpha;
    image->setColor(colour);
}

void MyHead::TryLoadCustomHead(const std::string& charId, const std::string& headPath,
                               std::int32_t headid) {
    if (!img) return;
    if (!isPlainDecimal(charId)) {
        engine::Log::error("MyHead: refused a character identifier that is no number: " + charId);
        LoadHead(headPath);
        return;
    }
    const std::string key = cacheKey(charId, headid);
    if (auto cached = m_headTextureCache.find(key); cached != m_headTextureCache.end()) {
        show(cached->second);
        setAlpha(1);
        return;
    }
    const auto file = cacheFile(charId, headid);
    // Passing an error code keeps the file checks from throwing; a failed check counts as a
    // missing file.
    std::error_code error;
    auto texture = std::make_shared<engine::Texture>(kCacheSide, kCacheSide, key);
    if (!std::filesystem::exists(file, error) || !texture->loadImage(readAll(file))) {
        // A cache file that no longer decodes is fetched again.
        std::filesystem::remove(file, error);
        retryCount = 0;
        // The download runs as a routine of this component and is started only while its object is
        // active in the hierarchy.
        if (gameObject()->activeInHierarchy()) {
            startRoutine(LoadCustomHead(charId, headPath, headid));
        } else {
            engine::Log::error("MyHead: the avatar object is inactive, cannot download " + key);
        }
        return;
    }
    show(texture);
    // The map takes over the pointer, so the texture has to be shown before this move.
    m_headTextureCache[key] = std::move(texture);
    setAlpha(1);
}

// Takes its strings by value because the coroutine outlives the call that started it; references
// could dangle after the first suspension.
engine::Routine MyHead::LoadCustomHead(std::string charId, std::string headPath,
                                       std::int32_t headid) {
    std::string url = UrlManager::DOWNLOAD_HEAD_URL();
    // The address must contain {0}: find would otherwise give npos, and replace throws on that.
    url.replace(url.find("{0}"), 3, charId);
    auto request = engine::WebRequest::get(url);
    request->send();
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    std::shared_ptr<engine::Texture> texture;
    if (!request->hasError()) texture = engine::Texture::decode(request->bytes(), charId);
    if (!texture) {
        fallBack(charId, headPath);
        co_return;
    }
    // Stored only after decoding has succeeded, and as the downloaded bytes, so the file holds the
    // original encoding.
    engine::AtomicFile::replace(cacheFile(charId, headid), request->bytes());
    const std::string key = cacheKey(charId, headid);
    // Another avatar of the same photo may have finished first: share its texture.
    auto [entry, added] = m_headTextureCache.try_emplace(key, std::move(texture));
    show(entry->second);
    setAlpha(1);
}

void MyHead::fallBack(const std::string& charId, const std::string& headPath) {
    LoadHead(headPath);
    // Tells the scripts which character fell back to the standard picture.
    MsgUtil::dispatchToLua({engine::Value("CHECK_CUSTOM_HEAD"), engine::Value(charId)});
}

void MyHead::LoadHead(const std::string& address) {
    // headPath names the load in progress, so asking for the same address again starts no second
    // one. With nothing in progress it is empty, and an empty address is ignored too.
    if (address == headPath || !img) return;
    headPath = address;
    LoadManager::getInstance().LoadImg(
        address, LoadRequest::DownCompleteDelegate::bind(this, &MyHead::LoadLocalHeadSuccess), {},
        LoadRequest::ErrorDelegate::bind(this, &MyHead::LoadLocalHeadFailed), {}, 2, 5);
}

void MyHead::LoadLocalHeadSuccess(LoadRequest& request, const std::any&) {
    if (isDestroying()) return;
    auto& loader = LoadManager::getInstance();
    // Gives the previous picture back before taking the new one, so this avatar holds at most one
    // resource.
    if (param) loader.returnResource(param, kOwner);
    param = loader.getResource(request, kOwner);
    if (param) show(param->texture2d);
    setAlpha(1);
    // Marks the load as finished, so the same address can be requested again.
    headPath.clear();
}

void MyHead::LoadLocalHeadFailed(LoadRequest&) {
    // Makes the image transparent until a later success sets alpha back to 1.
    setAlpha(0);
    headPath.clear();
}

void MyHead::OnDestroy() {
    auto& loader = LoadManager::getInstance();
    if (param) {
        loader.returnResource(param, kOwner);
        param.reset();
    }
    // A load still in progress is withdrawn with a delegate bound exactly as in LoadHead, so that
    // it does not call back into a destroyed avatar.
    if (headPath.empty()) return;
    loader.removeLoad(headPath,
                      LoadRequest::DownCompleteDelegate::bind(this, &MyHead::LoadLocalHeadSuccess));
    headPath.clear();
}
