/*
 * Records the arrival and release of one bundle; in shared mode the assets are taken out before
 * the bundle is unloaded.
 */
#include "resources/LoadedAssetBundle.h"

void LoadedAssetBundle::setAssetBundle(std::shared_ptr<engine::Bundle> bundle) {
    m_AssetBundle = std::move(bundle);
    if (m_shared && m_AssetBundle) {
        m_assets = m_AssetBundle->loadAll();
        m_AssetBundle->unload(false);
        m_AssetBundle.reset();
    }
    // Arrival needs its own flag, because in shared mode m_AssetBundle is null again by now.
    m_loaded = true;
}

void LoadedAssetBundle::unload() {
    unload(false);
}

void LoadedAssetBundle::unloadAll() {
    unload(true);
}

void LoadedAssetBundle::unload(bool destroyTaken) {
    if (m_AssetBundle) m_AssetBundle->unload(destroyTaken);
    m_AssetBundle.reset();
    if (destroyTaken) {
        for (const auto& asset : m_assets) asset->destroy();
        m_assets.clear();
    }
    m_loaded = false;
}
