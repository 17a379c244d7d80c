/*
 * Loads the configuration tables and hands them out as shared JSON trees. init() asks for the main
 * pack; packArrived() stores its entries in objDic, may ask for a patch pack that overwrites
 * entries by name, and otherwise lets becomeReady() announce the tables. Another route reads a
 * list of table names and fetches them singly from OnFrame() once the language step is over. Both
 * routes fill objDic with raw bytes, which getJsonTable() parses when a table is first asked for.
 */
#include "data/QOR_ConfigManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "core/GameLoader.h"
#include "core/MsgUtil.h"
#include "core/utility.h"
#include "data/ConfigJsonReader.h"
#include "data/LanUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/codec/Strings.h"
#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/storage/ZipArchive.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "resources/UrlManager.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"

namespace {

std::unique_ptr<QOR_ConfigManager> instance;
// Kept outside the manager, so it can be set before getInstance() creates one.
QOR_ConfigManager::PackRequest packRequest;

}  // namespace

QOR_ConfigManager& QOR_ConfigManager::getInstance() {
    if (!instance) instance = std::make_unique<QOR_ConfigManager>();
    return *instance;
}

void QOR_ConfigManager::reset() {
    instance.reset();
    packRequest = {};
}

void QOR_ConfigManager::setPackRequest(PackRequest request) {
    packRequest = std::move(request);
}

void QOR_ConfigManager::init() {
    if (!isInit) {
        isInit = true;
        requestMainPack();
        return;
    }
    // A pack given up on in an earlier scene is asked for again by the scene that needs it.
    retryMainPack();
}

void QOR_ConfigManager::requestMainPack() {
    // Counted before the request, so the number mainPackFailed() reads includes the attempt that
    // just failed.
    ++mainPackAttempts_;
    requestPack(UrlManager::GetConfigPath(kMainPack), false);
}

void QOR_ConfigManager::requestPack(const std::string& path, bool isPatch) {
    // With packRequest set, the loader is bypassed and no delegates are bound, so the outcome has
    // to be reported by calling packArrived(), mainPackFailed() or loadPatchFailed().
    if (packRequest) {
        packRequest(path, isPatch);
        return;
    }
    auto failed = isPatch
                      ? LoadRequest::ErrorDelegate::bind(this, &QOR_ConfigManager::patchError)
                      : LoadRequest::ErrorDelegate::bind(this, &QOR_ConfigManager::mainPackError);
    LoadManager::getInstance().LoadMpt(
        path, LoadRequest::DownCompleteDelegate::bind(this, &QOR_ConfigManager::loadCustomComplete),
        {}, failed, {}, 2, false);
}

void QOR_ConfigManager::loadCustomComplete(LoadRequest& request, const std::any&) {
    const std::optional<engine::Bytes> bytes = loadedBytes(request);
    packArrived(bytes ? &*bytes : nullptr);
}

std::optional<engine::Bytes> QOR_ConfigManager::loadedBytes(LoadRequest& request) {
    LoadManager& loader = LoadManager::getInstance();
    std::shared_ptr<LoadParam> result = loader.getResource(request, "Config");
    std::optional<engine::Bytes> bytes;
    // Copied out before the resource goes back to the loader, so the result does not depend on it.
    if (result && result->byteArr) bytes = *result->byteArr;
    if (result) loader.returnResource(result, "Config");
    return bytes;
}

void QOR_ConfigManager::loadConfigComplete(LoadRequest& request, const std::any&) {
    const std::optional<engine::Bytes> bytes = loadedBytes(request);
    try {
        const std::string list = bytes ? unGZip(*bytes) : std::string();
        for (std::string_view name : engine::Strings::split(list, ','))
            if (!name.empty()) _load_mpt_arr.emplace_back(name);
    } catch (const std::exception& error) {
        engine::Log::error(std::string("配置列表解压失败:") + error.what());
    }
    // The total for the progress display, taken while the names are still waiting. A list that
    // fails to unpack is logged and adds no names.
    fileCount = static_cast<std::int32_t>(_load_mpt_arr.size());
    _loading_mpt_arr.clear();
}

void QOR_ConfigManager::OnFrame() {
    for (std::size_t asked = 0; asked < kTablesPerFrame && isLangComplete && !_load_mpt_arr.empty();
         ++asked) {
        std::string name = std::move(_load_mpt_arr.front());
        _load_mpt_arr.erase(_load_mpt_arr.begin());
        // Entered before the request goes out, so that its completion finds the name there to
        // remove.
        _loading_mpt_arr.push_back(name);
        LoadManager::getInstance().LoadMpt(UrlManager::GetConfigPath(name + ".data"),
                                           LoadRequest::DownCompleteDelegate::bind(
                                               this, &QOR_ConfigManager::loadSingleConfigComplete),
                                           {}, {}, {}, 2, false);
    }
}

void QOR_ConfigManager::loadSingleConfigComplete(LoadRequest& request, const std::any&) {
    const std::string name = getFileName(request.url());
    std::erase(_loading_mpt_arr, name);
    // A table that came without bytes counts too, so the progress and the end test below still
    // advance.
    ++loadCount;
    if (std::optional<engine::Bytes> bytes = loadedBytes(request)) objDic[name] = std::move(*bytes);
    if (std::find(uncompressList.begin(), uncompressList.end(), name) != uncompressList.end()) {
        // Wall time of the parse itself, whatever clock the frames run on.
        const auto started = std::chrono::steady_clock::now();
        // Tables in uncompressList are parsed on arrival instead of on first use; the slowest one
        // and its time are kept.
        getJsonTable(name);
        const std::chrono::duration<float> took = std::chrono::steady_clock::now() - started;
        if (took.count() > maxTime) {
            maxTime = took.count();
            maxFileName = name;
        }
    }
    showTableProgress();
    if (_load_mpt_arr.empty() && _loading_mpt_arr.empty()) becomeReady();
}

void QOR_ConfigManager::showTableProgress() const {
    constexpr std::int32_t kFewestForProgress = 6;
    if (fileCount < kFewestForProgress || !GameLoader::Instance()) return;
    auto* screen = LoadingScreen::getInstance();
    if (!screen) return;
    // Rounds up and caps at 100: 1 of 7 gives (100 + 6) / 7 = 15. The product is taken in 64 bits
    // against overflow, and the early return above rules out a zero divisor.
    const auto share = static_cast<std::int32_t>(
        std::min<std::int64_t>(100, (std::int64_t{loadCount} * 100 + fileCount - 1) / fileCount));
    std::string text = progressStr;
    engine::Strings::replaceAll(text, "%d", std::to_string(share));
    screen->setPrgress(text, share);
}

void QOR_ConfigManager::loadLanConfigComplete(LoadRequest& request, const std::any&) {
    const std::optional<engine::Bytes> bytes = loadedBytes(request);
    try {
        // Missing bytes still pass "" to setData(), which creates the table, so
        // LanUtil::getValue() then answers with keys.
        LanUtil::setData(bytes ? unGZip(*bytes) : std::string());
    } catch (const std::exception& error) {
        engine::Log::error(std::string("语言表解压失败:") + error.what());
    }
    // Set after a failure too, since OnFrame() requests no table until it is true.
    isLangComplete = true;
}

void QOR_ConfigManager::loadErrorConfigComplete(LoadRequest& request, const std::any&) {
    const std::string name = getFileName(request.url());
    if (std::optional<engine::Bytes> bytes = loadedBytes(request)) objDic[name] = std::move(*bytes);
    getJsonTable(name);
}

std::string QOR_ConfigManager::unGZip(engine::ByteView bytes) {
    // The text views temporary bytes that live until the end of this expression, so it must be
    // copied here.
    return std::string(engine::asText(unGZipByte(bytes)));
}

engine::Bytes QOR_ConfigManager::unGZipByte(engine::ByteView bytes) {
    std::string error;
    std::optional<engine::Bytes> inflated = engine::Zlib::gunzip(bytes, &error);
    // Thrown so that the list and language handlers can log the reason and carry on.
    if (!inflated) throw std::runtime_error(error);
    return std::move(*inflated);
}

std::optional<engine::Bytes> QOR_ConfigManager::unZipByte(engine::ByteView bytes) {
    auto data = std::make_shared<const engine::Bytes>(bytes.begin(), bytes.end());
    auto archive = engine::ZipArchive::openMemory(std::move(data));
    if (!archive) return std::nullopt;
    // Searches from the end for the last entry that is not a folder: with "a/", "a/x" and "b/" it
    // reads "a/x".
    for (std::size_t i = archive->entryCount(); i-- > 0;) {
        const std::string name = archive->entry(i).name;
        if (name.empty() || name.back() == '/') continue;
        return archive->read(i);
    }
    return std::nullopt;
}

std::string QOR_ConfigManager::getFileName(std::string_view url) {
    // "cfg/items.data" ends up as "items". Without a slash, npos + 1 wraps to 0 and the whole text
    // is taken.
    std::string name(url.substr(url.find_last_of('/') + 1));
    engine::Strings::replaceAll(name, ".data", "");
    engine::Strings::replaceAll(name, ".abc", "");
    return name;
}

void QOR_ConfigManager::mainPackError(LoadRequest&) {
    mainPackFailed();
}

void QOR_ConfigManager::patchError(LoadRequest&) {
    loadPatchFailed();
}

QOR_ConfigManager::Tree QOR_ConfigManager::getJsonTable(const std::string& name) {
    const auto found = objDic.find(name);
    if (found == objDic.end()) return nullptr;
    Table& table = found->second;
    if (const engine::Bytes* bytes = std::get_if<engine::Bytes>(&table)) {
        const std::string_view text = engine::asText(*bytes);
        engine::Json tree = ConfigJsonReader::parse(text);
        // Text that parses to null is kept as a JSON string, so the caller still gets its content
        // and it is not parsed again.
        if (tree.is_null()) tree = std::string(text);
        // This destroys the bytes that text views, so the tree has to be finished before it.
        table = std::make_shared<const engine::Json>(std::move(tree));
    }
    const Tree& tree = std::get<Tree>(table);
    return tree && !tree->is_null() ? tree : nullptr;
}

void QOR_ConfigManager::putTable(const std::string& name, engine::Json tree) {
    // Callers holding the former tree keep it; later lookups get the new one.
    objDic[name] = std::make_shared<const engine::Json>(std::move(tree));
}

void QOR_ConfigManager::packArrived(const engine::Bytes* bytes) {
    const bool patch = _loadingPatch;
    // The arrival ends the run of failures, so a later one starts counting afresh.
    if (!patch) mainPackAttempts_ = 0;
    storePack(bytes);
    // The main pack is stored by now, so patch entries win. Readiness waits until the patch
    // arrives or fails.
    if (!patch && requestPatch()) return;
    becomeReady();
    MsgUtil::callFunc("SetPlateMessage");
}

void QOR_ConfigManager::storePack(const engine::Bytes* bytes) {
    try {
        // Missing bytes take the same path as a damaged pack: the error is logged and
        // packArrived() carries on.
        if (!bytes) throw std::runtime_error("no bytes loaded");
        utility::CustomPack entries = utility::uncompressCustomPack(*bytes);
        for (auto& [name, data] : entries) {
            if (_loadingPatch) engine::Log::info("读取pathch配置：" + name);
            // Reached after the whole pack is unpacked, so a failure in unpacking leaves objDic as
            // it was.
            objDic[name] = std::move(data);
        }
    } catch (const std::exception& error) {
        engine::Log::error(std::string(error.what()) + "config数据解压失败" +
                           (_loadingPatch ? "True" : "False"));
        if (bytes) engine::Log::error("数据长度:" + std::to_string(bytes->size()));
    }
}

bool QOR_ConfigManager::requestPatch() {
    if (!GameConfigParams::hasParam("patchconfig")) return false;
    const std::string path =
        UrlManager::GetConfigPath("config_" + GameConfigParams::getParam("patchconfig") + ".bin");
    // The Korean edition never fetches a patch from a web address.
    if (TextMgr::g_curLan == "ko" && path.find("http") != std::string::npos) {
        return false;
    }
    // Set before the request, because packArrived() and storePack() use it to tell which pack
    // came.
    _loadingPatch = true;
    requestPack(path, true);
    MsgUtil::callFunc("SetPlateMessage");
    return true;
}

void QOR_ConfigManager::becomeReady() {
    // Several routes end here; the guard keeps "configComplete" to one call per manager.
    if (inited) return;
    inited = true;
    MsgUtil::callFunc("configComplete");
}

void QOR_ConfigManager::mainPackFailed() {
    engine::Log::error("config.bin load failed (attempt " + std::to_string(mainPackAttempts_) +
                       " of " + std::to_string(kMainPackAttempts) + ")");
    // At once: the scene that meets the failure may pump no frame timers, only the loader.
    if (mainPackAttempts_ < kMainPackAttempts) {
        requestMainPack();
        return;
    }
    // Cleared so that the player's retry gets a full set of attempts.
    mainPackAttempts_ = 0;
    askingPlayer_ = true;
    MsgUtil::callFunc("configLoadFailed");
    // The loader waits in its table step until the pack is there: the player asks again.
    TipDialog::Show(QOR_Language::getValue(10001),
                    VoidCallback::bind(this, &QOR_ConfigManager::retryMainPack), {},
                    QOR_Language::getValue(10002), std::nullopt, 1, 0, 1, 420, 250);
}

void QOR_ConfigManager::retryMainPack() {
    // Both the dialog and a later init() can call this; whichever comes first clears the flag, and
    // the other then sends no second request.
    if (!askingPlayer_) return;
    askingPlayer_ = false;
    requestMainPack();
}

void QOR_ConfigManager::loadPatchFailed() {
    engine::Log::error("公会json补丁读取失败");
    // The main pack has already been handled, so the manager becomes ready without the patch.
    becomeReady();
}
