#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Bytes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

class LoadRequest;
class TextTranslator;

// The current language and its UI translations: Chinese source text to the edition's text,
// read from the language bundle "ui/lang/lang_" + code. Rebuilding the translations re-shows
// every live label translator. Main thread only.
class TextMgr {
  public:
    static inline std::string g_curLan = "cn";
    static inline std::unordered_map<std::string, std::string> m_uiDic;
    // Live translators in registration order; each leaves the list when it is destroyed.
    static inline std::vector<TextTranslator*> g_textlist;
    // Kept for the scripts.
    static inline std::unordered_map<std::string, engine::Sprite> m_imageDic;
    static inline std::shared_ptr<engine::Bundle> m_imageAssetBundle;
    static inline std::unordered_map<std::string, bool> m_textImageList;

    // Trimmed, without carriage returns, then translated unless the entry begins with '#'.
    static std::string getUITranslation(std::string_view skey);
    // The script switch: a refused code (see isLanguageCode) changes nothing.
    static void reloadUITranslation(std::string_view lan);
    static void reloadUITranslation(engine::ByteView bytes);
    static void loadDicComplete(LoadRequest& request, const std::any& param);
    static void onLoadError(LoadRequest& request);
    static void OnChangeLanguage();
    // Translators on every label of the tree that holds a non-ASCII character, none on others.
    static void checkAddTranslate(engine::GameObject* go);
    static std::string GetEncodeStr(engine::ByteView bytes);

    // A language code becomes a bundle path: the known codes or two or three lowercase letters.
    static bool isLanguageCode(std::string_view lan);
    // The language load at start: the launch setting "lang", then its bundle fetched directly.
    // A missing or unreadable bundle keeps the current translations.
    static engine::Routine loadLanguage(std::string logText);

    static void addTranslator(TextTranslator* translator);
    static void removeTranslator(const TextTranslator* translator);

    // Back to "cn" without translations (tests).
    static void reset();

    static constexpr std::string_view kBundlePrefix = "ui/lang/lang_";
    static constexpr std::string_view kAssetPrefix = "lang_";
};
