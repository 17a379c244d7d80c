/*
 * Keeps shared ownership of windows by name and answers queries over them. Depths and black masks
 * are worked out on request by resortLayer from what the windows report, so nothing about the
 * stacking is stored here. The single instance is built on first use and can be dropped with
 * reset, after which the next getInstance starts with an empty registry.
 */
#include "ui/QOR_ModuleConfig.h"

#include <utility>

#include "engine/core/Log.h"
#include "resources/LoadManager.h"

namespace {

std::unique_ptr<QOR_ModuleConfig>& slot() {
    static std::unique_ptr<QOR_ModuleConfig> instance;
    return instance;
}

}  // namespace

QOR_ModuleConfig& QOR_ModuleConfig::getInstance() {
    if (!slot()) slot() = std::make_unique<QOR_ModuleConfig>();
    return *slot();
}

void QOR_ModuleConfig::reset() {
    slot().reset();
}

void QOR_ModuleConfig::registerModule(const std::string& name,
                                      std::shared_ptr<QOR_IWindow> window) {
    // A second registration under the same name replaces the first and gives up the registry's
    // share in that window.
    moduleDic[name] = std::move(window);
}

// The pointer is borrowed from the registry; an unknown name is logged and gives null, so callers
// must test it.
QOR_IWindow* QOR_ModuleConfig::getModule(const std::string& name) const {
    auto found = moduleDic.find(name);
    if (found != moduleDic.end()) return found->second.get();
    engine::Log::error("No Window " + name);
    return nullptr;
}

void QOR_ModuleConfig::closeAll() {
    // destroy() may reach back into the registry.
    auto windows = moduleDic;
    for (const auto& [name, window] : windows) {
        window->destroy();
        removeModule(name);
    }
}

void QOR_ModuleConfig::removeModule(const std::string&) {
    // Resources are released when closeCount has reached 15, and the count then starts over. The
    // name plays no part and moduleDic is left as it is.
    if (closeCount <= 14) return;
    closeCount = 0;
    LoadManager::getInstance().clearResource();
}

bool QOR_ModuleConfig::hasOtherFullSizeWin(const std::string&) const {
    return false;
}

bool QOR_ModuleConfig::isShowing(const std::string&) const {
    return false;
}

int QOR_ModuleConfig::theTotelOpenNumber(const std::string& without, bool onlyModule) const {
    int count = 0;
    for (const auto& [name, window] : moduleDic) {
        // Hidden windows, the guide window and the one named by the caller are not counted.
        if (!window->isShow() || name == "GUIDE_WINDOW" || name == without) continue;
        if (onlyModule && !window->isModel()) continue;
        ++count;
    }
    return count;
}

void QOR_ModuleConfig::resortLayer(int layer) {
    // Layer 0 leaves both depths and masks alone.
    if (layer == 0) return;
    std::vector<QOR_IWindow*> ofLayer;
    std::vector<QOR_IWindow*> shown;
    for (const auto& [name, window] : moduleDic) {
        if (!window->isShow()) continue;
        if (window->layer() == layer) ofLayer.push_back(window.get());
        shown.push_back(window.get());
    }
    sort(ofLayer);
    sort(shown);
    for (std::size_t i = 0; i < ofLayer.size(); ++i) {
        // Three shown windows in layer 1000 get depths 1000, 1100 and 1200 in order of child
        // index.
        ofLayer[i]->updateWindowDepth(layer + static_cast<int>(i) * 100);
    }
    // Only the topmost modal window keeps its black mask.
    QOR_IWindow* best = nullptr;
    // Looks at shown windows of all layers and reads their depths, so it must follow the loop that
    // assigns new ones. At equal depth the earlier window keeps the mask.
    for (QOR_IWindow* window : shown) {
        if (!window->isModel() || !window->showBlackMask()) continue;
        if (best && window->getWindowDepth() <= best->getWindowDepth()) continue;
        if (best) best->setBlackMaskFun(false);
        window->setBlackMaskFun(true);
        best = window;
    }
}

// Sorts in place by ascending child index and returns the same list. Windows with equal indexes
// may change their relative order.
std::vector<QOR_IWindow*>& QOR_ModuleConfig::sort(std::vector<QOR_IWindow*>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j]->childIndex() < list[i]->childIndex()) std::swap(list[i], list[j]);
        }
    }
    return list;
}
