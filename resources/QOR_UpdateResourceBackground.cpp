/*
 * Fetches, one at a time, the resource files that are not yet on the device, and keeps the
 * progress of that run in static state. Starting up either accepts a stored version marker
 * together with some sample files, or loads a server list and a local list, the later of which
 * triggers the comparison that builds the queue. Confirming only clears flags; continuing starts a
 * chain in which each load's handler moves the index on and asks for the next file. At the end,
 * small files in local storage record a complete run so that a later start can skip the work.
 */
#include "resources/QOR_UpdateResourceBackground.h"

#include <array>

#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/codec/Strings.h"
#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/UpdateResourceToSD.h"
#include "resources/UrlManager.h"

namespace {

using Util = QOR_AutoUpdateUtil;
using Self = QOR_UpdateResourceBackground;

// Failed attempts at the level list are this many frame-timer ticks apart.
constexpr std::int32_t kListRetryTicks = 15;

// The level of a tag "lv1" … "lv99", 0 for anything else.
int levelOf(std::string_view tag) {
    // Only "lv" + the number as written without leading zeros names a level ("lv01" is none).
    if (!tag.starts_with("lv") || tag.starts_with("lv0")) return 0;
    // The range check also protects wantedFiles, which uses the result as an index into an array
    // of kLevels + 1 lists.
    auto level = Util::parseNumber(tag.substr(2));
    return level && *level >= 1 && *level <= Self::kLevels ? static_cast<int>(*level) : 0;
}

// Either place is enough. The same test builds the queue, prunes it on a refresh and skips entries
// just before they would be loaded.
bool present(const AutoUpdateVo& vo) {
    return FileVersionManager::isExistFileInSd(vo) || FileVersionManager::isExistFileInInlay(vo);
}

// Gives 1 in place of 0, so the total sent with a progress message can serve as a divisor.
std::int64_t wholeSize() {
    std::int64_t total = Self::_loaderSize + Self::_totalLoadSize;
    return total == 0 ? 1 : total;
}

void dispatchComplete() {
    MsgUtil::dispatchToLua(
        {"COMPLETE_RESOURCES_DOWNLOAD", Self::_loaderSize + Self::_totalLoadSize});
}

}  // namespace

// Plain joining is enough because the root carries its own trailing '/'.
std::string QOR_UpdateResourceBackground::localPath(std::string_view name) {
    return UrlManager::ResourcesRootPath() + std::string(name);
}

void QOR_UpdateResourceBackground::init() {
    engine::Log::info("非整包，需要加载后台资源");
    loadOverSignPath = localPath(kOverFile);
    auto marker = engine::FileSystem::readAllText(loadOverSignPath);
    if (marker) engine::Log::info("本地分包加载完成的版本:" + *marker);
    // A marker that does not parse yields an empty optional, which equals no number, so it counts
    // as out of date.
    bool markerCurrent =
        marker && Util::parseNumber(engine::Strings::trim(*marker)) == Util::versionResourceServer;
    if (markerCurrent) {
        // The marker is believed only while all sample files still exist; if one is gone, the full
        // comparison below runs as if there were no marker.
        bool samples = true;
        for (auto sample : kSampleFiles) samples &= engine::FileSystem::exists(localPath(sample));
        if (samples) {
            if (!Util::isIgnoreUpdateBgResource) {
                Util::isInitModelLoad = true;
                if (auto* update = Util::autoUpdate.get()) update->callOperation("analyzeDataNow");
            }
            loadOver();
            handBack();
            return;
        }
        engine::Log::info("本地资源下载出错，重新比较下载");
    }
    // The two lists may become ready in either order. Each sets its own flag and calls analyzeData
    // only if the other flag is already set, so the later one starts the comparison.
    loadServerList();
    loadLocalList();
}

void QOR_UpdateResourceBackground::handBack() {
    if (auto* unpack = Util::updateResourceToSd.get()) unpack->ResourceVersionCompare();
}

// ErrorCount counts requests, not failures, as it rises before the answer is known. With
// kListAttempts at 3, three requests go out and the fourth call gives up, leaving the queue
// unbuilt.
void QOR_UpdateResourceBackground::loadServerList() {
    if (ErrorCount >= kListAttempts) {
        engine::Log::error("加载update_later失败超次数，放弃加载");
        return;
    }
    ++ErrorCount;
    engine::Log::info("加载需要后台加载的文件列表");
    LoadManager::getInstance().LoadMpt(
        UrlManager::cacheBreakingUrl(UrlManager::GetServerFilePath(kListFile)),
        LoadRequest::DownCompleteDelegate(&Self::onServerList), {},
        LoadRequest::ErrorDelegate(&Self::onServerListError), {}, 2, true);
}

// Also called for a list that arrives but cannot be inflated, so both kinds of failure share the
// same delay and the same limit on attempts.
void QOR_UpdateResourceBackground::onServerListError(LoadRequest&) {
    QOR_FrameTimerManager::getInstance("default")->add(
        "retryUpdateLater", kListRetryTicks, 1, QOR_FrameTimer::OnTick0(&Self::loadServerList));
}

void QOR_UpdateResourceBackground::onServerList(LoadRequest& request, const std::any&) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, kOwner);
    std::optional<engine::Bytes> text;
    if (result && result->byteArr) text = engine::Zlib::inflate(*result->byteArr);
    // The inflated text is a copy of its own, so the resource can go back before the lines are
    // read, and it does so on the failing path too.
    loader.returnResource(result, kOwner);
    if (!text) {
        engine::Log::error("update_later无法解压");
        onServerListError(request);
        return;
    }
    engine::Log::info("读取分包资源列完成");
    updateConfig.clear();
    Util::forEachLine(engine::asText(*text),
                      [](std::string_view line) { updateConfig.emplace_back(line); });
    isLoadServerOver = true;
    if (isLoadLocalOver) analyzeData();
}

void QOR_UpdateResourceBackground::loadLocalList() {
    Util::createLocaleUpdateFile();
    auto text = Util::readListFile(Util::localeAllFile());
    // A missing or empty local list adds no entries but still counts as loaded; otherwise the
    // comparison would wait for it forever.
    if (text && !text->empty()) Util::getAllLocaleFiles(*text);
    isLoadLocalOver = true;
    handBack();
    if (isLoadServerOver) analyzeData();
}

// Sorts the missing files into one list per level and joins the lists from low to high, keeping
// the order of the lines within a level: tags lv3, lv1, lv3 come out as lv1, lv3, lv3. It also
// adds to allResourceSize, which the caller has to set to zero first.
std::vector<AutoUpdateVo> QOR_UpdateResourceBackground::wantedFiles(
    const std::vector<std::string>& lines, std::int64_t version) {
    std::array<std::vector<AutoUpdateVo>, kLevels + 1> levels;
    for (const std::string& line : lines) {
        auto fields = Util::listFields(line);
        // A line needs a name, an md5, a size and a tag. Blank lines are passed over silently,
        // other short ones are logged.
        if (fields.size() < 4) {
            if (!engine::Strings::trim(line).empty())
                engine::Log::error("分包列表行格式错误:" + line);
            continue;
        }
        auto size = Util::parseNumber(fields[2]);
        auto name = engine::PathValidator::normalise(fields[0]);
        // The upper bound keeps the cast to the 32-bit size below exact. The normalised name is
        // stored because localPath later joins it to the root as it stands.
        if (!size || *size < 0 || *size > INT32_MAX || !name) {
            engine::Log::error("分包列表行无效:" + line);
            continue;
        }
        // Added before the level and presence tests, so the total covers each valid line whether
        // or not it is queued.
        allResourceSize += *size;
        AutoUpdateVo vo;
        vo.file = std::move(*name);
        vo.md5 = std::move(fields[1]);
        vo.size = static_cast<std::int32_t>(*size);
        vo.type = std::move(fields[3]);
        vo.version = version;
        int level = levelOf(vo.type);
        // Other tags are never fetched; their bytes count as present.
        if (level == 0 || present(vo)) continue;
        levels[level].push_back(std::move(vo));
    }
    std::vector<AutoUpdateVo> queue;
    for (auto& level : levels) {
        for (auto& vo : level) queue.push_back(std::move(vo));
    }
    return queue;
}

void QOR_UpdateResourceBackground::analyzeData() {
    if (engine::FileSystem::exists(localPath(Util::loadBgOverOnceFile)))
        Util::isloadBgOverOnce = true;
    load_file_init = true;
    engine::Log::info("比较文件总数:" + std::to_string(updateConfig.size()));
    allResourceSize = 0;
    _totalLoadSize = 0;
    currentUpdateList = wantedFiles(updateConfig, Util::versionResourceServer);
    for (const AutoUpdateVo& vo : currentUpdateList) {
        if (!Util::isloadBgOverOnce) FileVersionManager::modelUpdateDic[vo.file] = vo;
        FileVersionManager::modelUpdateListDic[vo.file] = vo;
        _totalLoadSize += vo.size;
        Util::createDirectory(std::filesystem::path(localPath(vo.file)).parent_path());
    }
    // Order matters: _totalLoadSize still holds the missing bytes here and becomes the full total
    // on the next line. With 100 bytes listed and 30 missing, _currentLoadSize becomes 70 and
    // _totalLoadSize goes from 30 to 100.
    _currentLoadSize = allResourceSize - _totalLoadSize;
    _totalLoadSize = allResourceSize;
    currentIndex = 0;
    skippedCount = 0;
    totalIndexs = static_cast<std::int32_t>(currentUpdateList.size());
    if (currentUpdateList.empty()) {
        engine::Log::info("无分包文件需要后台下载");
        loadOver();
        writeOverMarker();
    } else {
        engine::Log::info("需要后台下载文件:" + std::to_string(totalIndexs));
        // Neither confirmation starts a download. onConfirm just clears the flags, and the chain
        // begins with a later continue call. Without a server list initialised, loadWithOutWIFI is
        // not consulted here.
        if (!Util::isInitServerList) {
            engine::Log::info("确定下载2");
            onConfirm();
        } else if (UrlManager::loadWithOutWIFI) {
            engine::Log::info("确定下载1");
            onConfirm();
        } else {
            engine::Log::info("没确定下载，不更新先");
        }
    }
    if (!Util::isIgnoreUpdateBgResource) {
        Util::isInitModelLoad = true;
        if (auto* update = Util::autoUpdate.get()) update->callOperation("analyzeDataNow");
    }
}

// Stops the chain at the next test in beginUpdate. A file already requested is still handled and
// counted when it arrives.
void QOR_UpdateResourceBackground::pauseToUpdate() {
    Util::isUpdatingBg = false;
}

// While isUpdatingBg is set the chain is already being driven, so a second start is refused. A
// finished run is refused too, until onConfirm or refreshResourceInBg clears isUpdatingBgOver.
void QOR_UpdateResourceBackground::onConfirmContinue2() {
    if (Util::isUpdatingBg || Util::isUpdatingBgOver) return;
    Util::isUpdatingBg = true;
    beginUpdate();
}

// After onCancel, the first call only lifts the cancellation and resets the flags; a later call
// starts the chain.
void QOR_UpdateResourceBackground::onConfirmContinue() {
    if (is2gCancel) {
        is2gCancel = false;
        engine::Log::info("确定下载3");
        onConfirm();
        return;
    }
    onConfirmContinue2();
}

void QOR_UpdateResourceBackground::onConfirm() {
    Util::isUpdatingBgOver = false;
    Util::isUpdatingBg = false;
}

void QOR_UpdateResourceBackground::onCancel() {
    is2gCancel = true;
}

// The numbered log lines show which condition ended the call: if "继续更新2" is the last one,
// loadWithOutWIFI was off.
void QOR_UpdateResourceBackground::continueToUpdate(bool isShowTip) {
    if (Util::isIgnoreUpdateBgResource || !isShowTip) return;
    engine::Log::info("继续更新");
    if (Util::isUpdatingBgOver) return;
    engine::Log::info("继续更新1");
    if (!Util::isInitServerList) return;
    engine::Log::info("继续更新2");
    if (!UrlManager::loadWithOutWIFI) return;
    engine::Log::info("继续更新3");
    onConfirmContinue();
}

void QOR_UpdateResourceBackground::refreshResourceInBg() {
    // -1 means that no comparison has run yet, 0 that it left nothing to fetch; neither has a
    // queue to prune.
    if (totalIndexs == 0 || totalIndexs == -1) return;
    engine::Log::info("刷新后台下载列表:" + std::to_string(currentUpdateList.size()));
    std::vector<AutoUpdateVo> kept;
    _totalLoadSize = 0;
    for (AutoUpdateVo& vo : currentUpdateList) {
        if (present(vo)) continue;
        _totalLoadSize += vo.size;
        kept.push_back(std::move(vo));
    }
    currentUpdateList = std::move(kept);
    currentIndex = 0;
    skippedCount = 0;
    totalIndexs = static_cast<std::int32_t>(currentUpdateList.size());
    loadFinishList.clear();
    // The bytes already present move into _loaderSize here, while _totalLoadSize keeps only the
    // missing ones. With 100 listed and 30 missing that is 70 and 30, so progress restarts at (0 +
    // 70) / (70 + 30), or 70 percent.
    _loaderSize = std::max<std::int64_t>(0, allResourceSize - _totalLoadSize);
    Util::isUpdatingBgOver = false;
    _currentLoadSize = 0;
    engine::Log::info("刷新后:" + std::to_string(totalIndexs));
}

// Loops only over files that are already present, which keeps a long row of them from nesting
// calls. The first missing file is requested and the method returns; the handler of that load
// calls it again. The index has to move, or the queue has to be paused, for the loop to end.
void QOR_UpdateResourceBackground::beginUpdate() {
    while (Util::isUpdatingBg && load_file_init && totalIndexs != -1) {
        if (currentIndex >= static_cast<std::int32_t>(currentUpdateList.size())) {
            finish();
            return;
        }
        Util::isUpdatingBgOver = false;
        const AutoUpdateVo& vo = currentUpdateList[currentIndex];
        if (!present(vo)) {
            engine::Log::info("后台加载文件:" + vo.file);
            LoadManager::getInstance().LoadOnBackGround(
                vo.file, LoadRequest::DownCompleteDelegate(&Self::onFileLoaded), vo,
                LoadRequest::ErrorDelegate(&Self::onFileError), {}, 2, 0);
            return;
        }
        engine::Log::info("已存在，不加载:" + vo.file);
        countFinished(vo);
    }
}

void QOR_UpdateResourceBackground::onFileLoaded(LoadRequest& request, const std::any& param) {
    // Null unless the parameter holds exactly an AutoUpdateVo, the type beginUpdate passes along.
    const auto* vo = std::any_cast<AutoUpdateVo>(&param);
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, kOwner);
    // The loader checks and keeps the background files it fetches from the server itself.
    bool saved = vo && FileVersionManager::isExistFileInSd(*vo);
    if (!saved && vo && result && result->byteArr && Util::matchesEntry(*vo, *result->byteArr))
        saved = Util::saveFileToLocale(UrlManager::ResourcesRootPath(), vo->file, *result->byteArr);
    loader.returnResource(result, kOwner);
    // Tested only after the resource has gone back, so this early exit returns it as well.
    if (!vo) return;
    if (saved) {
        FileVersionManager::addFileToLocalDic(*vo);
        countFinished(*vo);
        // countFinished has already added this file, so the size is at least 1. Files skipped as
        // present are counted as well: with a step of 10 and two of those in between, eight
        // downloads can separate two saves.
        if (loadFinishList.size() % kSaveStep == 0) saveLocalList();
    } else {
        // Wrong bytes are never kept: the file stays wanted for the next start.
        engine::Log::error("后台文件校验失败:" + vo->file);
        ++skippedCount;
        ++currentIndex;
    }
    beginUpdate();
}

void QOR_UpdateResourceBackground::onFileError(LoadRequest& request) {
    // A time-out asks for the same file again; any other failure skips it for this run.
    if (!request.isTimeOut) {
        engine::Log::error("后台文件加载失败:" + request.url());
        ++skippedCount;
        ++currentIndex;
    }
    beginUpdate();
}

// Counts failures per address: the first and second leave the index alone, so the file is
// requested again, and the third (3 > 2) skips it. The counts last until reset.
void QOR_UpdateResourceBackground::onFileErrorAfterRetries(LoadRequest& request) {
    constexpr std::int32_t kFailuresBeforeSkipping = 2;
    if (++errorDic[request.url()] > kFailuresBeforeSkipping) {
        engine::Log::error("后台文件加载失败:" + request.url());
        ++skippedCount;
        ++currentIndex;
    }
    beginUpdate();
}

// Returns null if the name is refused, in which case nothing was started. Otherwise the helper
// owns the running transfer, and the caller keeps it until isDone() is true.
std::unique_ptr<QOR_HttpHelper> QOR_UpdateResourceBackground::DownAsset(const AutoUpdateVo& entry) {
    // The root is kept with its trailing '/', which the validator would read as one more level.
    const std::filesystem::path root(UrlManager::ResourcesRootPath());
    // A path ending in '/' has no filename, and its parent_path is the same directory without the
    // slash: "data/res/" becomes "data/res".
    auto target =
        engine::PathValidator::resolve(root.has_filename() ? root : root.parent_path(), entry.file);
    if (!target) {
        engine::Log::error("文件名被拒绝:" + entry.file);
        return nullptr;
    }
    std::string address = UrlManager::GetServerFilePath(entry.file);
    // Only the address takes the md5 form; the local target keeps the plain name from the list.
    if (GameConfigParams::getParam("md5fn") == "1")
        address = UrlManager::md5NamedUrl(address, entry.md5);
    Util::createDirectory(target->parent_path());
    auto helper = std::make_unique<QOR_HttpHelper>(*target, entry);
    helper->AsyDownLoad(address);
    return helper;
}

// The index and sizes are updated before the message goes out, so it includes this file. With 70
// of 100 bytes present and _loaderSize at 0, a file of 10 gives a progress of 80, sent as 0.8.
void QOR_UpdateResourceBackground::countFinished(const AutoUpdateVo& vo) {
    ++currentIndex;
    _currentLoadSize += vo.size;
    loadFinishList.push_back(vo);
    MsgUtil::dispatchToLua({"ON_RESOURCES_DOWNLOAD_PROGRESS",
                            static_cast<double>(currentProgress() / 100),
                            _currentLoadSize + _loaderSize, wholeSize()});
}

void QOR_UpdateResourceBackground::finish() {
    Util::isUpdatingBg = false;
    Util::isUpdatingBgOver = true;
    dispatchComplete();
    if (skippedCount == 0) writeOnceFile();
    saveLocalList();
    // Set only after dispatchComplete has sent the real total. Equal values make currentProgress
    // give 100 whatever _loaderSize holds: with 70 it is (1 + 70) / (70 + 1) * 100.
    _totalLoadSize = 1;
    _currentLoadSize = 1;
    if (skippedCount > 0) {
        // Not complete: the next start compares again instead of trusting a marker.
        engine::Log::error("后台资源未全部下载:" + std::to_string(skippedCount));
        return;
    }
    writeOverMarker();
}

// The ending for a run with nothing to download. It leaves the version marker alone: init comes
// here because the marker is current, and analyzeData writes it right after this call.
void QOR_UpdateResourceBackground::loadOver() {
    engine::Log::info("结束后台加载");
    Util::isUpdatingBg = false;
    Util::isUpdatingBgOver = true;
    dispatchComplete();
    writeOnceFile();
    _totalLoadSize = 1;
    _currentLoadSize = 1;
}

void QOR_UpdateResourceBackground::writeOverMarker() {
    engine::Log::info("下载完成，设置服务端资源版本到本地" +
                      std::to_string(Util::versionResourceServer));
    // With serverRes set the version is not recorded, so this run does not let the next init take
    // the short path.
    if (UrlManager::serverRes) return;
    Util::writeNumberFile(localPath(kOverFile), Util::versionResourceServer);
}

// Only the existence of this file is ever tested here, so its content carries no meaning and it is
// written once.
void QOR_UpdateResourceBackground::writeOnceFile() {
    auto path = localPath(Util::loadBgOverOnceFile);
    if (engine::FileSystem::exists(path)) return;
    engine::Log::info("第一次完整下载分包资源");
    engine::FileSystem::writeAllText(path, "0");
}

void QOR_UpdateResourceBackground::saveLocalList() {
    // A missing list file is left missing rather than created from here.
    if (!engine::FileSystem::exists(Util::localeAllFile())) return;
    engine::Log::info("把下载下来的分包资源写入到Update.txt");
    Util::saveAllFilesToLocale();
}

float QOR_UpdateResourceBackground::currentProgress() {
    // Reports an empty total as finished, which also avoids dividing zero by zero before any list
    // has been compared.
    if (_totalLoadSize == 0) return 100;
    return static_cast<float>(_currentLoadSize + _loaderSize) /
           static_cast<float>(_loaderSize + _totalLoadSize) * 100;
}

// Covers this class's own state only; the flags in QOR_AutoUpdateUtil and the entries put into
// FileVersionManager stay. totalIndexs returns to -1, the value that beginUpdate and
// refreshResourceInBg read as not yet compared.
void QOR_UpdateResourceBackground::reset() {
    updateConfig.clear();
    currentUpdateList.clear();
    currentIndex = 0;
    totalIndexs = -1;
    loadFinishList.clear();
    allResourceSize = 0;
    _totalLoadSize = 0;
    _currentLoadSize = 0;
    _loaderSize = 0;
    isLoadLocalOver = false;
    isLoadServerOver = false;
    load_file_init = false;
    is2gCancel = false;
    ErrorCount = 0;
    skippedCount = 0;
    errorDic.clear();
    loadOverSignPath.clear();
}
