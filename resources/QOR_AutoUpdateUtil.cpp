/*
 * Reads, checks and writes the updater's small files and steers the way from the update to the
 * login scene. The text of "update.txt" passes through forEachLine and listFields into
 * FileVersionManager::allFilesDic, and localListText turns that list back into text. Version lines
 * go through firstLine and then one of the part readers, with parseNumber as the common strict
 * number reader. File writes go through engine::AtomicFile, and failures are logged.
 */
#include "resources/QOR_AutoUpdateUtil.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MsgUtil.h"
#include "engine/codec/Md5.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"

namespace {

constexpr const char* kLoginScene = "GameLogin";
constexpr const char* kLoginBundle = "scene/gamelogin";

// Gives back false so that a caller can log and return in one statement.
bool failed(std::string_view why) {
    engine::Log::error(std::string("文件保存失败:").append(why));
    return false;
}

// Keeps empty parts: "1.2." gives "1", "2" and an empty part, and an empty text gives one empty
// part. Without a further separator the length is larger than the rest, and substr cuts it to the
// end of the text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The comma after the last field matters: "a.bin,<md5>,12,3," splits into five fields, the last
// one empty, and getAllLocaleFiles takes the version from the line only when it finds five.
void appendListLine(std::string& out, const AutoUpdateVo& vo) {
    out.append(vo.file).append(1, ',').append(vo.md5).append(1, ',');
    out.append(std::to_string(vo.size)).append(1, ',');
    out.append(std::to_string(vo.version)).append(",\n");
}

// Second half of gotoLogin for a scene outside the package: the scene can be loaded only once its
// bundle has arrived.
void onLoginBundle(LoadRequest&, const std::any&) {
    engine::Log::info("加载ab的gamelogin");
    engine::SceneManager::loadScene(kLoginScene);
}

void onLoginBundleFailed(LoadRequest& request) {
    engine::Log::error("登录场景加载失败:" + request.url());
}

}  // namespace

const std::string& QOR_AutoUpdateUtil::localeAllFile() {
    // The path is built at the first call and then kept, so a later change of the root has no
    // effect until reset clears it.
    if (localeAllFile_.empty()) localeAllFile_ = UrlManager::ResourcesRootPath() + "update.txt";
    return localeAllFile_;
}

void QOR_AutoUpdateUtil::createDirectory(const std::filesystem::path& path) {
    if (UrlManager::serverRes || path.empty()) return;
    if (!engine::FileSystem::isDirectory(path)) engine::FileSystem::makeDirectories(path);
}

void QOR_AutoUpdateUtil::createLocaleUpdateFile() {
    // An existing list is left alone, as replacing it with empty text would lose the record of the
    // files present.
    if (engine::FileSystem::exists(localeAllFile())) return;
    engine::Log::info("创建本地文件列表文件update.txt");
    if (!engine::AtomicFile::replace(localeAllFile(), std::string_view()))
        engine::Log::error("update.txt创建失败:" + localeAllFile());
}

void QOR_AutoUpdateUtil::getAllLocaleFiles(std::string_view text) {
    auto& list = FileVersionManager::allFilesDic;
    // A filled list is newer than the text or equal to it, so it is not overwritten.
    if (!list.empty()) return;
    bool upgraded = false;
    forEachLine(text, [&](std::string_view line) {
        auto fields = listFields(line);
        AutoUpdateVo vo;
        if (fields.size() >= 3) {
            auto size = parseNumber(fields[2]);
            // A line with three or four fields carries no version that is used and takes
            // localBeginVersion. The optional itself is tested below, so version 0 is accepted.
            auto version = fields.size() >= 5 ? parseNumber(fields[3]) : localBeginVersion;
            // A list written by this client always holds numbers that fit; a line that does
            // not is refused rather than read as some other size.
            if (!size || *size < 0 || *size > INT32_MAX || !version) {
                engine::Log::error("update.txt行无效:" + std::string(line));
                return;
            }
            vo.file = std::move(fields[0]);
            vo.md5 = std::move(fields[1]);
            vo.size = static_cast<std::int32_t>(*size);
            vo.version = *version;
            upgraded = upgraded || fields.size() < 5;
        }
        list.try_emplace(vo.file, std::move(vo));
    });
    // Written once after the last line, not inside the loop, because the save writes the whole
    // list and would otherwise drop the lines not yet read.
    if (upgraded) saveAllFilesToLocale();
}

std::optional<std::string> QOR_AutoUpdateUtil::readListFile(const std::filesystem::path& path) {
    // A list not written yet is the first run's normal case, not a read failure.
    if (!engine::FileSystem::exists(path)) return std::nullopt;
    auto bytes = engine::FileSystem::readAllBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(engine::asText(*bytes));
}

// The result has at least one field, even for an empty line. "ui\a.bin,<md5>,12" gives "ui/a.bin",
// the md5 and "12".
std::vector<std::string> QOR_AutoUpdateUtil::listFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\r' || c == '\n') continue;
        if (c == ',') {
            fields.emplace_back();
            continue;
        }
        fields.back().push_back(c == '\\' ? '/' : c);
    }
    return fields;
}

std::optional<std::int64_t> QOR_AutoUpdateUtil::parseNumber(std::string_view text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12 " and "12a" give none, as does a number beyond 64
    // bits. A leading '-' is accepted, which is why getAllLocaleFiles tests the size for being
    // negative.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string QOR_AutoUpdateUtil::localListText() {
    std::string text;
    // Only an estimate of 64 characters a line; longer lines make the text grow as usual.
    text.reserve(FileVersionManager::allFilesDic.size() * 64);
    for (const auto& [name, vo] : FileVersionManager::allFilesDic) appendListLine(text, vo);
    return text;
}

bool QOR_AutoUpdateUtil::saveAllFilesToLocale() {
    // Without the file there is nothing to rewrite and the call counts as a success, so
    // createLocaleUpdateFile has to come first if the list is to be kept.
    if (!engine::FileSystem::exists(localeAllFile())) return true;
    std::string failure;
    if (engine::AtomicFile::replace(localeAllFile(), engine::asBytes(localListText()), failure))
        return true;
    engine::Log::error("update.txt写入失败:" + failure);
    return false;
}

std::string QOR_AutoUpdateUtil::getServerVersionPath() {
    return UrlManager::GetServerFilePath("version.bytes");
}

std::string_view QOR_AutoUpdateUtil::firstLine(std::string_view text) {
    // A text without a line break is taken whole, because find then returns npos.
    auto line = text.substr(0, text.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

std::optional<std::int64_t> QOR_AutoUpdateUtil::resourceVersion(std::string_view line) {
    auto dot = line.rfind('.');
    return parseNumber(dot == std::string_view::npos ? line : line.substr(dot + 1));
}

std::optional<std::int64_t> QOR_AutoUpdateUtil::programVersion(std::string_view line,
                                                               int minParts) {
    auto parts = split(line, '.');
    if (static_cast<int>(parts.size()) < minParts || parts.size() < 2) return std::nullopt;
    auto major = parseNumber(parts[0]);
    auto minor = parseNumber(parts[1]);
    std::int64_t version = 0;
    // A line from outside may hold numbers too big for the arithmetic.
    if (!major || !minor || __builtin_mul_overflow(*major, 1000, &version) ||
        __builtin_add_overflow(version, *minor, &version))
        return std::nullopt;
    return version;
}

std::optional<std::string> QOR_AutoUpdateUtil::packageVersion(std::string_view line) {
    auto dot = line.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, dot));
}

std::optional<std::string> QOR_AutoUpdateUtil::installerName(std::string_view line) {
    auto parts = split(line, '.');
    if (parts.size() < 3) return std::nullopt;
    std::string name = "Tervane";
    for (int i = 0; i < 3; ++i) name.append(1, '_').append(parts[i]);
    return name;
}

std::optional<std::int64_t> QOR_AutoUpdateUtil::readNumberFile(const std::filesystem::path& path) {
    auto text = engine::FileSystem::readAllText(path);
    if (!text) return std::nullopt;
    return resourceVersion(firstLine(*text));
}

bool QOR_AutoUpdateUtil::writeNumberFile(const std::filesystem::path& path, std::int64_t value) {
    std::string failure;
    if (engine::AtomicFile::replace(path, engine::asBytes(std::to_string(value)), failure))
        return true;
    engine::Log::error("版本文件写入失败:" + path.string() + " " + failure);
    return false;
}

bool QOR_AutoUpdateUtil::saveFileToLocale(const std::filesystem::path& root,
                                          std::string_view fileName, engine::ByteView bytes) {
    if (bytes.empty()) return false;
    if (root.empty()) return failed("no local root");
    // Roots are kept with their trailing '/', which the validator would read as one more level.
    auto folder = root.has_filename() ? root : root.parent_path();
    auto path = engine::PathValidator::resolve(folder, fileName);
    if (!path) return failed("refused name");
    std::string failure;
    if (!engine::AtomicFile::replace(*path, bytes, failure)) return failed(failure);
    return true;
}

bool QOR_AutoUpdateUtil::matchesEntry(const AutoUpdateVo& vo, engine::ByteView bytes) {
    // The size is compared first, so that a file of the wrong length is refused without computing
    // its digest.
    if (static_cast<std::int64_t>(bytes.size()) != vo.size) return false;
    auto digest = engine::Md5::hex(bytes);
    // Equal lengths keep the index below within vo.md5.
    if (vo.md5.size() != digest.size()) return false;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // Only the entry's side is lowered, so the digest itself has to be in lower case. The cast
        // is needed because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(vo.md5[i])) != digest[i]) return false;
    }
    return true;
}

void QOR_AutoUpdateUtil::showReconnectBox(const std::string& content, const std::string& title,
                                          VoidCallback action) {
    TipDialog::Show(content, std::move(action), {}, title, "Cancel", 0, 0, 1, 420, 250);
}

// The update counts as over and the loading screen is disposed of before either road. A scene in
// the package is loaded directly; otherwise its bundle is requested and onLoginBundle loads the
// scene.
void QOR_AutoUpdateUtil::gotoLogin() {
    isUpdating = false;
    if (auto* screen = LoadingScreen::getInstance()) screen->dispose();
    if (engine::SceneManager::isSceneInPackage(kLoginScene)) {
        engine::Log::info("加载包内的gamelogin");
        engine::SceneManager::loadScene(kLoginScene);
        return;
    }
    LoadManager::getInstance().LoadSceneBundle(
        kLoginBundle, LoadRequest::DownCompleteDelegate(&onLoginBundle), {},
        LoadRequest::ErrorDelegate(&onLoginBundleFailed), {}, 2, 5, false);
}

void QOR_AutoUpdateUtil::networkConError(const std::string& title, const std::string& content) {
    engine::Log::info("networkConError");
    showReconnectBox(content, title, VoidCallback(&QOR_AutoUpdateUtil::reConBack));
    MsgUtil::removeEventListener("connectError");
}

// Acts only at step 2. From a count of 2, the first press lowers it to 1 and continues the
// download; the second reaches 0, restores the count to 2 and quits the game.
void QOR_AutoUpdateUtil::reConBack() {
    if (loadFileIndex != 2) return;
    if (--loadServerUpdateCount > 0) {
        // The reference is empty when no update component is registered; the press then still uses
        // up one try.
        if (autoUpdate) autoUpdate->callOperation("continueLoadServerFile");
        return;
    }
    loadServerUpdateCount = 2;
    engine::Application::quit();
}

void QOR_AutoUpdateUtil::onReconnect() {
    engine::Application::quit();
}

// The extension is looked for anywhere in the path and with exact case, so "a.png.bak" matches and
// "a.PNG" does not.
bool QOR_AutoUpdateUtil::isErrorFile(std::string_view path) {
    for (std::string_view kind : {".jpg", ".png", ".data", ".mpt"}) {
        if (path.find(kind) != std::string_view::npos) return true;
    }
    return false;
}

// Drops the first byte and returns the rest: 7, 1, 2 becomes 1, 2, and a single byte becomes
// empty. Empty input returns early because begin() + 1 would pass its end.
engine::Bytes QOR_AutoUpdateUtil::Decryption(engine::ByteView data) {
    if (data.empty()) return {};
    return engine::Bytes(data.begin() + 1, data.end());
}

void QOR_AutoUpdateUtil::Log(const std::string& text) {
    // Writes nothing outside the editor on Windows.
    if (engine::Application::isEditor() &&
        engine::Application::platform() == engine::Platform::Windows)
        engine::Log::info(text);
}

// Repeats the initial values given in the class, so a new or changed field must be entered in both
// places, or one test's value reaches the next.
void QOR_AutoUpdateUtil::reset() {
    localeAllFile_.clear();
    APK_NAME = "Tervane";
    autoUpdate = nullptr;
    updateApk = nullptr;
    updateResourceToSd = nullptr;
    inlayResourceVersion = -1;
    localBeginVersion = 0;
    versionLocal = -1;
    versionResourceServer = -1;
    versionProgramServer = -1;
    updateConfig.clear();
    isUpdating = false;
    isIgnoreUpdateBgResource = true;
    isIngoreZipResource = true;
    isInitModelLoad = false;
    isInitServerList = false;
    isUpdatingBg = false;
    isUpdatingBgOver = false;
    isloadBgOverOnce = false;
    isFirstEnterGameToPauseUpdateResource = false;
    loadBgOverOnceFile = "loadBgOverOnceFileaaa.txt";
    loadFileIndex = 0;
    loadServerUpdateCount = 2;
}
