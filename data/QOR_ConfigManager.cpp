#include "data/QOR_ConfigManager.h"

#include <exception>
#include <stdexcept>

#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/utility.h"
#include "data/ConfigJsonReader.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "resources/UrlManager.h"
#include "ui/TipDialog.h"

namespace {

std::unique_ptr<QOR_ConfigManager> instance;
QOR_ConfigManager::PackRequest packRequest;

QOR_FrameTimeItem::OnTick0 retryCallback(QOR_ConfigManager* store) {
    return QOR_FrameTimeItem::OnTick0::bind(store, &QOR_ConfigManager::retryMainPack);
}

}  // namespace

QOR_ConfigManager& QOR_ConfigManager::getInstance() {
    if (!instance) instance = std::make_unique<QOR_ConfigManager>();
    return *instance;
}

void QOR_ConfigManager::reset() {
    if (instance)
        QOR_FrameTimerManager::getInstance("default")->remove(retryCallback(instance.get()));
    instance.reset();
    packRequest = {};
}

void QOR_ConfigManager::setPackRequest(PackRequest request) {
    packRequest = std::move(request);
}

void QOR_ConfigManager::init() {
    if (isInit) return;
    isInit = true;
    requestMainPack();
}

void QOR_ConfigManager::requestMainPack() {
    ++mainPackAttempts_;
    requestPack(UrlManager::GetConfigPath(kMainPack), false);
}

void QOR_ConfigManager::requestPack(const std::string& path, bool isPatch) {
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
    LoadManager& loader = LoadManager::getInstance();
    std::shared_ptr<LoadParam> result = loader.getResource(request, "Config");
    packArrived(result && result->byteArr ? &*result->byteArr : nullptr);
    if (result) loader.returnResource(result, "Config");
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
        if (tree.is_null()) tree = std::string(text);
        table = std::make_shared<const engine::Json>(std::move(tree));
    }
    const Tree& tree = std::get<Tree>(table);
    return tree && !tree->is_null() ? tree : nullptr;
}

void QOR_ConfigManager::putTable(const std::string& name, engine::Json tree) {
    objDic[name] = std::make_shared<const engine::Json>(std::move(tree));
}

void QOR_ConfigManager::packArrived(const engine::Bytes* bytes) {
    const bool patch = _loadingPatch;
    if (!patch) mainPackAttempts_ = 0;
    storePack(bytes);
    if (!patch && requestPatch()) return;
    becomeReady();
    MsgUtil::callFunc("SetPlateMessage");
}

void QOR_ConfigManager::storePack(const engine::Bytes* bytes) {
    try {
        if (!bytes) throw std::runtime_error("no bytes loaded");
        utility::CustomPack entries = utility::uncompressCustomPack(*bytes);
        for (auto& [name, data] : entries) {
            if (_loadingPatch) engine::Log::info("读取pathch配置：" + name);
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
    _loadingPatch = true;
    requestPack(path, true);
    MsgUtil::callFunc("SetPlateMessage");
    return true;
}

void QOR_ConfigManager::becomeReady() {
    if (inited) return;
    inited = true;
    MsgUtil::callFunc("configComplete");
}

void QOR_ConfigManager::mainPackFailed() {
    engine::Log::error("config.bin load failed (attempt " + std::to_string(mainPackAttempts_) +
                       " of " + std::to_string(kMainPackAttempts) + ")");
    if (mainPackAttempts_ < kMainPackAttempts) {
        QOR_FrameTimerManager::getInstance("default")->add("retryMainPack", kRetryDelayTicks, 1,
                                                           retryCallback(this));
        return;
    }
    mainPackAttempts_ = 0;
    MsgUtil::callFunc("configLoadFailed");
    // The loader waits in its table step until the pack is there: the player asks again.
    TipDialog::Show(QOR_Language::getValue(10001),
                    VoidCallback::bind(this, &QOR_ConfigManager::retryMainPack), {},
                    QOR_Language::getValue(10002), std::nullopt, 1, 0, 1, 420, 250);
}

void QOR_ConfigManager::retryMainPack() {
    requestMainPack();
}

void QOR_ConfigManager::loadPatchFailed() {
    engine::Log::error("公会json补丁读取失败");
    becomeReady();
}
