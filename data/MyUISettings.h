#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Bundle.h"
#include "engine/assets/Font.h"

// The UI resources every screen shares: two fonts, the shader bundle and the atlas bundles,
// set once by the preload step and kept for the run. Main thread only.
class MyUISettings {
  public:
    static inline std::shared_ptr<const engine::Font> heitiFont;
    static inline std::shared_ptr<const engine::Font> hkytFont;
    static inline std::shared_ptr<const engine::Font> massetFont;
    static inline std::shared_ptr<engine::Bundle> shaderAB;
    // Atlas name to its bundle; a fetch that failed is registered with none.
    static inline std::map<std::string, std::shared_ptr<engine::Bundle>, std::less<>> atalasNewDic;
    static inline std::shared_ptr<engine::Bundle> mAutoUpdate;

    // The font "font/asset_font" among the package's built-in resources, taken on the first read
    // that finds one; null while the package holds no such font.
    static const std::shared_ptr<const engine::Font>& assetFont();
    // The screens after the update may open: shader, both fonts, atlases "common" and "mainview".
    static bool resReady();

    static std::shared_ptr<engine::Bundle> newcommon() { return atlas("common"); }
    static std::shared_ptr<engine::Bundle> mainview() { return atlas("mainview"); }
    static std::shared_ptr<engine::Bundle> newicon() { return atlas("icon"); }
    static std::shared_ptr<engine::Bundle> newemoj() { return atlas("emoj"); }
    static std::shared_ptr<engine::Bundle> number() { return atlas("fightnumber"); }
    static std::shared_ptr<engine::Bundle> gamelogin() { return atlas("gamelogin"); }

    static const std::shared_ptr<const engine::Font>& HeitiFont() { return heitiFont; }
    static void HeitiFont(std::shared_ptr<const engine::Font> font) { heitiFont = std::move(font); }
    static const std::shared_ptr<const engine::Font>& HKYTFont() { return hkytFont; }
    static void HKYTFont(std::shared_ptr<const engine::Font> font) { hkytFont = std::move(font); }
    static const std::shared_ptr<engine::Bundle>& atlasAutoUpdate() { return mAutoUpdate; }
    static void atlasAutoUpdate(std::shared_ptr<engine::Bundle> bundle) {
        mAutoUpdate = std::move(bundle);
    }

    // Nothing loaded (tests).
    static void reset();

  private:
    static std::shared_ptr<engine::Bundle> atlas(std::string_view name);
};
