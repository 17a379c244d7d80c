/*
 * Switches the language in two ways: at start loadLanguage fetches the bundle itself and waits,
 * while a later switch by code goes through LoadManager and its callbacks. Both end in the byte
 * overload of reloadUITranslation, which rebuilds m_uiDic and then asks each registered translator
 * to look its key up again. Lookups and dictionary keys are both trimmed, so that padding in a
 * label does not hide its translation.
 */
#include "data/TextMgr.h"

#include <algorithm>

#include "data/TextTranslator.h"
#include "engine/assets/DataAsset.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "engine/storage/PathValidator.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "resources/BundleOpeningRule.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

constexpr std::string_view kKnownCodes[] = {"cn", "ko", "hk", "en", "vn", "ru"};

// A carriage return left inside a multi-line label would keep it from matching a key that has
// plain line breaks.
std::string withoutCarriageReturns(std::string_view text) {
    std::string out(text);
    std::erase(out, '\r');
    return out;
}

// One line of the language file: trimmed of any white space (texts may be padded with wide
// spaces), "\n" escapes made line breaks.
std::string fileLine(std::string_view line) {
    std::string out(engine::Strings::trimUnicode(line));
    engine::Strings::replaceAll(out, "\\n", "\n");
    return out;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xE4 would be negative there and
// never reach 128.
bool hasNonAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 128; });
}

}  // namespace

std::string TextMgr::getUITranslation(std::string_view skey) {
    std::string key = withoutCarriageReturns(engine::Strings::trimUnicode(skey));
    auto it = m_uiDic.find(key);
    // Both a missing entry and one that starts with '#' give back the cleaned key, so the source
    // text is shown.
    if (it == m_uiDic.end() || it->second.starts_with('#')) return key;
    return it->second;
}

bool TextMgr::isLanguageCode(std::string_view lan) {
    if (std::find(std::begin(kKnownCodes), std::end(kKnownCodes), lan) != std::end(kKnownCodes))
        return true;
    // "fra" passes by this shape rule; "EN", "e" and an empty code are refused, and neither a
    // slash nor a dot can get into the bundle path.
    return lan.size() >= 2 && lan.size() <= 3 &&
           std::all_of(lan.begin(), lan.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void TextMgr::reloadUITranslation(std::string_view lan) {
    if (!isLanguageCode(lan)) {
        engine::Log::error("语言代码无效:" + std::string(lan));
        return;
    }
    // Set before the load begins, because onLoadError reports it; m_uiDic keeps the old texts
    // until loadDicComplete runs.
    g_curLan = std::string(lan);
    LoadManager::getInstance().LoadModuleResource(
        std::string(kBundlePrefix) + g_curLan, LoadRequest::DownCompleteDelegate(&loadDicComplete),
        {}, LoadRequest::ErrorDelegate(&onLoadError), {}, 2, 5);
}

void TextMgr::reloadUITranslation(engine::ByteView bytes) {
    m_uiDic.clear();
    const std::string text = GetEncodeStr(bytes);
    auto lines = engine::Strings::lines(text);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        m_uiDic.insert_or_assign(fileLine(lines[i]), fileLine(lines[i + 1]));
    }
    if (lines.size() % 2 != 0) {
        engine::Log::warning("语言文件末行没有译文，已忽略:" + fileLine(lines.back()));
    }
    OnChangeLanguage();
}

void TextMgr::loadDicComplete(LoadRequest& request, const std::any&) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, "lang");
    if (!result) return;
    auto text = std::dynamic_pointer_cast<engine::DataAsset>(result->mainAsset);
    if (text && text->kind() == engine::AssetKind::Text) reloadUITranslation(text->bytes());
    loader.returnResource(result, "lang");
}

void TextMgr::onLoadError(LoadRequest&) {
    engine::Log::error("语音包读取失败:" + g_curLan);
}

void TextMgr::OnChangeLanguage() {
    // By index: a translator that leaves during the walk never leaves a dangling entry behind.
    for (std::size_t i = 0; i < g_textlist.size(); ++i) g_textlist[i]->UpdateLanguage();
}

void TextMgr::checkAddTranslate(engine::GameObject* go) {
    if (!go) return;
    if (auto* label = go->getComponent<engine::Text>()) {
        auto* translator = go->getComponent<TextTranslator>();
        // The label's current text becomes the key. An existing translator is left alone, since by
        // now the label may show a translation instead of the source.
        if (hasNonAscii(label->text())) {
            if (!translator) go->addComponent<TextTranslator>()->m_sKey = label->text();
        } else if (translator) {
            engine::Object::destroy(translator);
        }
    }
    auto* transform = go->transform();
    const std::size_t count = transform->childCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* child = transform->child(i)) checkAddTranslate(child->gameObject());
    }
}

std::string TextMgr::GetEncodeStr(engine::ByteView bytes) {
    return std::string(engine::asText(bytes));
}

void TextMgr::addTranslator(TextTranslator* translator) {
    g_textlist.push_back(translator);
}

void TextMgr::removeTranslator(const TextTranslator* translator) {
    // Does nothing for a translator that is not listed, as after reset has emptied the list.
    std::erase(g_textlist, translator);
}

engine::Routine TextMgr::loadLanguage(std::string logText) {
    if (GameConfigParams::hasParam("lang")) {
        std::string lan = GameConfigParams::getParam("lang");
        if (!isLanguageCode(lan)) {
            engine::Log::error("语言代码无效:" + lan);
            co_return;
        }
        g_curLan = std::move(lan);
    }
    engine::Log::info(logText + g_curLan);
    // The source texts are Chinese already, so "cn" needs no bundle: with an empty dictionary a
    // lookup returns its key.
    if (g_curLan == "cn") co_return;
    // A copy, since g_curLan may change while this routine waits; the address and the asset name
    // must stay in agreement.
    const std::string lan = g_curLan;
    std::string address = LoadManager::checkLoadFilePath(
        UrlManager::GetRealResourcesRootPath(std::string(kBundlePrefix) + lan, false).rsUrl);
    engine::Log::info("加载语言包 " + address);
    auto request = engine::WebRequest::get(LoadRequest::EncodePath(address, "", "", true));
    request->setPriority(engine::WebRequest::Priority::High);
    request->send();
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    auto bundle = request->hasError() || request->bytes().empty()
                      ? nullptr
                      : BundleOpeningRule::open(*request, "解密文件1:", "AB获取失败1:");
    auto text = bundle ? bundle->load<engine::DataAsset>(std::string(kAssetPrefix) + lan,
                                                         engine::AssetKind::Text)
                       : nullptr;
    if (text) {
        reloadUITranslation(text->bytes());
    } else {
        engine::Log::warning("语言包读取失败，保留当前译文:" + address);
    }
    if (bundle) bundle->unload(true);
}

void TextMgr::reset() {
    g_curLan = "cn";
    m_uiDic.clear();
    g_textlist.clear();
    m_imageDic.clear();
    m_imageAssetBundle.reset();
    m_textImageList.clear();
}
