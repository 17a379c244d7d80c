/*
 * Runs the choice and upload of a head photo. ChooseCustomHead stores the id, the save path and
 * the callback, then hands the save path and this node's path to the Android activity. The
 * operations registered in Awake carry on from there: UploadLoadHead starts the UploadHead
 * routine, while OnCancelChoose drops the callback. UploadHead reads the saved file, shrinks it if
 * it is too large, posts it and waits for the reply. Its outcomes go through OnEndUpload, which
 * deletes the file and calls the script.
 */
#include "ui/CustomHead.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/web/WebRequest.h"
#include "resources/UrlManager.h"
#include "ui/MyHead.h"

namespace {

const engine::ComponentRegistration<CustomHead> registration(engine::ComponentModule::MainGame,
                                                             "CustomHead");

constexpr int kDecodeSide = 512;
constexpr const char* kCameraMessage = "应用需要使用相机权限，不授权无法使用相机，是否开启权限？";
constexpr const char* kStorageMessage =
    "应用需要读写权限才能进行更新和数据存储，不授权无法使用该功能，是否开启权限？";
constexpr const char* kOpenPermission = "开启权限";
constexpr const char* kGoToSettings = "前往设置";

// A file that can't be opened yields empty bytes, not an error.
engine::Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return engine::Bytes(std::istreambuf_iterator<char>(in), {});
}

engine::Color32 mix(engine::Color32 a, engine::Color32 b, float t) {
    // The channels are promoted to int before the subtraction, so y - x may be negative: 200 to
    // 100 at t = 0.25 gives 175.
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// The source at (u, v) in 0..1, blended from its four nearest pixels.
engine::Color32 bilinear(const engine::Texture& source, float u, float v) {
    // The half pixel moves from edge to centre coordinates. At u = 0, x is -0.5 and x0 is -1, so
    // the result at the border rests on how getPixel treats coordinates outside the image.
    float x = u * static_cast<float>(source.width()) - 0.5f;
    float y = v * static_cast<float>(source.height()) - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto top = mix(source.getPixel(x0, y0), source.getPixel(x0 + 1, y0), fx);
    auto bottom = mix(source.getPixel(x0, y0 + 1), source.getPixel(x0 + 1, y0 + 1), fx);
    return mix(top, bottom, fy);
}

}  // namespace

void CustomHead::Awake() {
    // Taken once, so renaming or moving the object later doesn't change the path given to the
    // activity.
    _nodePath = GetNodePath();
    jo = engine::JavaBridge::currentActivity();
    registerOperation("UploadLoadHead", [this] { UploadLoadHead(); });
    registerOperation("OnCancelChoose", [this] { OnCancelChoose(); });
}

std::string CustomHead::GetNodePath() const {
    std::string path;
    for (engine::Transform* at = transform(); at; at = at->parent()) {
        // Walks from this object up to the root and puts each parent's name in front, giving a
        // path such as "Root/Panel/Head".
        path = path.empty() ? at->gameObject()->name() : at->gameObject()->name() + "/" + path;
    }
    return path;
}

bool CustomHead::CanCustomHead() const {
    try {
        return jo.callInt("GetCustomHeadVersion") > 0;
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("GetCustomHeadVersion: ") + e.what());
        return false;
    }
}

void CustomHead::ChooseCustomHead(const std::string& charId, engine::LuaFunction cb) {
    // The id becomes part of a file name and of the upload address, so a text that fails this
    // check is refused before any state changes.
    if (!MyHead::isPlainDecimal(charId)) {
        engine::Log::error("CustomHead: refused a character identifier that is no number: " +
                           charId);
        return;
    }
    _charId = charId;
    _savePath = engine::Application::storageFolder().string() + "/" + charId + ".jpg";
    callback = std::move(cb);
    OpenAndroidHead();
}

void CustomHead::OpenAndroidHead() {
    jo.call("ChooseCustomHead", {_savePath, _nodePath});
}

void CustomHead::askPermission(const std::string& permission, const std::string& message,
                               const std::string& refusedConfirm) {
    // The answer selects both the activity method and the confirm caption; refusedConfirm is used
    // when it is false.
    bool again = IsPermission("CheckPermissionNo", permission);
    std::vector<std::string> prompt = {
        permission, "1", "提示", message, again ? kOpenPermission : refusedConfirm, "取消", ""};
    // The strings travel together as one list argument, and their meaning depends on their
    // position in it.
    jo.call(again ? "OnNeedPermission" : "OnNeedPermissionNo", {std::move(prompt)});
}

void CustomHead::OnClickOpenCamera() {
    if (IsPermission("CheckHasPermission", cameraStr)) {
        jo.call("OpenCamera", {_savePath, _nodePath});
        return;
    }
    askPermission(cameraStr, kCameraMessage, kGoToSettings);
}

void CustomHead::OnClickOpenPhoto() {
    if (IsPermission("CheckHasPermission", storageStr)) {
        Call("OpenPhoto", _savePath, _nodePath);
        return;
    }
    askPermission(storageStr, kStorageMessage, kOpenPermission);
}

bool CustomHead::IsPermission(const std::string& methodName,
                              const std::string& permissionName) const {
    // Other platforms have no such permissions to ask for, so the check passes without touching
    // Java.
    if (!engine::JavaBridge::isAndroid()) return true;
    try {
        return jo.callBool(methodName, {permissionName});
    } catch (const engine::JavaException& e) {
        engine::Log::error(std::string("CustomHead ") + methodName + ": " + e.what());
        // A check that throws counts as granted, so a click goes on to open the camera or the
        // photos instead of prompting.
        return true;
    }
}

void CustomHead::Call(const std::string& methodName, const std::string& savePath,
                      const std::string& nodePath) const {
    Call(methodName, engine::JavaArgs{savePath, nodePath});
}

void CustomHead::Call(const std::string& methodName, const engine::JavaArgs& args) const {
    if (!engine::JavaBridge::isAndroid()) return;
    try {
        jo.call(methodName, args);
    } catch (const engine::JavaException& e) {
        engine::Log::error(std::string("CustomHead ") + methodName + ": " + e.what());
    }
}

void CustomHead::UploadLoadHead() {
    std::error_code error;
    // With the error_code form a failed check reads as a missing file instead of throwing.
    if (_savePath.empty() || !std::filesystem::exists(_savePath, error)) {
        engine::Log::error("File isn't Exists : " + _savePath);
        return;
    }
    startRoutine(UploadHead());
}

void CustomHead::OnCancelChoose() {
    // The script isn't called on a cancel; choosing() simply becomes false.
    callback = {};
}

void CustomHead::OnEndUpload(bool isSuccess, const std::string& msg) {
    std::error_code error;
    // The photo is removed after success and failure alike, and a failed removal is ignored.
    if (!_savePath.empty()) std::filesystem::remove(_savePath, error);
    if (callback.empty()) return;
    // Moved out before the call, so a script that starts a new choice inside its callback keeps
    // the new one. The explicit reset is needed because a moved-from object need not be empty.
    engine::LuaFunction done = std::move(callback);
    callback = {};
    const engine::Value args[] = {engine::Value(isSuccess), engine::Value(msg)};
    try {
        done.call(args);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("CustomHead callback: ") + e.what());
    }
}

// Maps each target pixel to a source position by its left and top index. From 512 to 256 wide, x =
// 1 gives u = 1/256 and source position 1.5, an even blend of pixels 1 and 2.
std::shared_ptr<engine::Texture> CustomHead::ScaleTexture(const engine::Texture& source,
                                                          int targetWidth, int targetHeight) {
    auto scaled = std::make_shared<engine::Texture>(targetWidth, targetHeight, source.name());
    for (int y = 0; y < targetHeight; ++y) {
        for (int x = 0; x < targetWidth; ++x) {
            scaled->setPixel(
                x, y,
                bilinear(source, static_cast<float>(x) / static_cast<float>(targetWidth),
                         static_cast<float>(y) / static_cast<float>(targetHeight)));
        }
    }
    return scaled;
}

engine::Routine CustomHead::UploadHead() {
    const std::string address = UrlManager::UPLOAD_HEAD_URL() + _charId;
    engine::Bytes bytes = readAll(_savePath);
    // Photos up to the limit are sent exactly as saved, without being decoded.
    if (bytes.size() > kMaxUploadBytes) {
        engine::Log::error("文件超大,重新压缩:" + std::to_string(bytes.size()));
        engine::Texture photo(kDecodeSide, kDecodeSide);
        std::string reason;
        if (!photo.loadImage(bytes, &reason)) {
            OnEndUpload(false, reason);
            co_return;
        }
        // Read after loadImage, so they are the photo's own size. A 4000 x 3000 photo becomes 341
        // x 256 and a 3000 x 4000 one 256 x 341; a square one takes the second branch of both
        // lines and becomes 256 x 256.
        const double w = photo.width(), h = photo.height();
        const int targetWidth = h < w ? static_cast<int>(w * kShortSide / h) : kShortSide;
        const int targetHeight = h < w ? kShortSide : static_cast<int>(h * kShortSide / w);
        bytes = ScaleTexture(photo, targetWidth, targetHeight)->encodeToJpg();
    }
    auto request = engine::WebRequest::postBytes(address, std::move(bytes));
    request->send();
    // The lambda holds a bare pointer, which stays valid because request lives in the coroutine's
    // frame throughout the wait.
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    if (request->hasError()) {
        engine::Log::error("CS-----UploadHead-------error\t" + request->error());
        OnEndUpload(false, request->error());
        co_return;
    }
    const std::string reply = request->text();
    // The reply must match exactly. Any other text, even with a line break added, counts as a
    // failure and is handed to the script as the message.
    if (reply == SUCCESS) {
        OnEndUpload(true, _savePath);
        co_return;
    }
    OnEndUpload(false, reply);
}
