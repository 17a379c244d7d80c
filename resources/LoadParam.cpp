/*
 * Holds a loaded payload and counts its borrowers, so that a release pass can tell when it may go.
 * getOut and returnTo keep one count per tag; the last return, like a call of checkRes, restarts
 * the idle clock that checkDispose compares with the keep time. Destroy frees the payload, then
 * hands back the references held on dependencies, which may make those disposable in turn.
 */
#include "resources/LoadParam.h"

#include "core/LogManager.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "resources/LoadManager.h"

namespace {

float realTimeNow() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

bool present(const std::shared_ptr<engine::Texture>& texture) {
    return texture && !texture->isDestroyed();
}

bool present(const std::shared_ptr<engine::Bundle>& bundle) {
    return bundle && !bundle->isUnloaded();
}

}  // namespace

void LoadParam::getOut(std::string_view str) {
    if (destroyed_) return;
    auto it = reference.find(str);
    if (it == reference.end()) it = reference.emplace(std::string(str), 0).first;
    ++it->second;
}

void LoadParam::returnTo(std::string_view str) {
    auto it = reference.find(str);
    if (it == reference.end()) return;
    // The entry goes as soon as its count reaches 0, because haveEle takes a remaining entry for a
    // live borrower.
    if (--it->second <= 0) reference.erase(it);
    // The keep time counts from the moment the last owner gave the result back.
    if (reference.empty()) lastUseTime_ = realTimeNow();
}

std::int32_t LoadParam::referenceCount(std::string_view tag) const {
    auto it = reference.find(tag);
    return it == reference.end() ? 0 : it->second;
}

bool LoadParam::checkRes() {
    // Stamped before the test, so merely asking keeps an unborrowed result for another keep time.
    lastUseTime_ = realTimeNow();
    if (destroyed_) return false;
    switch (fileType) {
        case LoadFileType::IMG:
        case LoadFileType::MAP:
            return present(texture2d);
        case LoadFileType::BUNDLE:
        case LoadFileType::ATLAS:
            return present(assetbundle);
        case LoadFileType::TXT:
        case LoadFileType::LUA:
        case LoadFileType::JSON:
            return text.has_value();
        case LoadFileType::FBX:
            return mainAsset != nullptr;
        case LoadFileType::AUDIO:
            return audioClip && present(assetbundle);
        case LoadFileType::FONT:
            return font && present(assetbundle);
        case LoadFileType::BACK_B:
            return true;
        case LoadFileType::BINARY:
            return byteArr.has_value();
    }
    return false;
}

bool LoadParam::checkDispose(bool checkNoUse) const {
    if (haveEle()) return false;
    // With the default 2 seconds, a result last used at 10.0 is kept at 11.5 and may go at 12.0.
    if (!checkNoUse && realTimeNow() - lastUseTime_ < _keepTime) return false;
    // Names in m_sharedRes are refused even when idle and checkNoUse is set.
    return !LoadManager::m_sharedRes.contains(url);
}

void LoadParam::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    audioClip.reset();
    // A texture taken from a bundle belongs to the bundle.
    if (texture2d && !assetbundle) texture2d->destroy();
    texture2d.reset();
    // Objects already taken from the bundle stay alive until nothing uses them.
    if (assetbundle) assetbundle->unload(false);
    assetbundle.reset();
    mainAsset.reset();
    font.reset();
    text.reset();
    byteArr.reset();
    // Moved out first, so this result no longer lists them while they are given back. The tag is
    // url, the name they were borrowed under.
    auto dependencies = std::move(otherLoadParam);
    otherLoadParam.clear();
    for (const auto& dependency : dependencies) dependency->returnTo(url);
    reference.clear();
}

void LoadParam::printReference() const {
    for (const auto& [tag, count] : reference) {
        engine::Log::info(url + " ref by " + tag + "x" + std::to_string(count));
        LogManager::getInstance().showLog(tag);
    }
}
