#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"

// Whether a bundle requested with dependencies has arrived, so that its dependants can wait for
// it. In shared mode every asset is taken out at arrival and the bundle itself is let go.
class LoadedAssetBundle {
  public:
    explicit LoadedAssetBundle(bool shared = false) : m_shared(shared) {}

    // The arrived bundle; null before arrival, after unloading and in shared mode.
    std::shared_ptr<engine::Bundle> m_AssetBundle;
    // Shared mode: every asset of the bundle, loaded at arrival.
    std::vector<std::shared_ptr<engine::Asset>> m_assets;
    std::string abName;
    bool m_shared = false;
    // Arrived and not unloaded since.
    bool m_loaded = false;

    void setAssetBundle(std::shared_ptr<engine::Bundle> bundle);
    // Lets the bundle go; what was taken from it stays usable.
    void unload();
    // Lets the bundle go and destroys what was taken from it as well.
    void unloadAll();

  private:
    void unload(bool destroyTaken);
};
