#include "resources/LoadManager.h"

NameSet LoadManager::initialSharedRes() {
    // Effects and sounds that nearly every screen uses again.
    NameSet names{"effects/uieffect/ui_kuan_zise",   "effects/uieffect/ui_kuan_huangse",
                  "effects/uieffect/ui_kuan_hongse", "effects/texture/effect00993",
                  "effects/texture/b-dg-009",        "effects/material/effect00057",
                  "effects/texture/effect00995",     "effects/materials/star4color",
                  "effects/uieffect/ui_main_icon",   "effects/texture/glow_185",
                  "uiimage/common/juese_bg"};
    for (int i = 1; i <= 5; ++i) names.insert("audio/gongji_" + std::to_string(i));
    return names;
}

void LoadManager::reset() {
    m_AssetBundleManifest.reset();
    m_Dependencies.clear();
    m_atlasRes.clear();
    m_DownloadingErrors.clear();
    m_LoadedAssetBundles.clear();
    m_preloadedRes.clear();
    m_sharedRes = initialSharedRes();
    m_isDep.clear();
    totalErrorSend = 0;
}
