#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "resources/LoadedAssetBundle.h"
#include "resources/NameHash.h"

// The asset loader's tables, shared with its requests and results. Names are trimmed of their
// leading '/' (UrlManager::trimLeadingSlashes) before they key any table. Main thread only.
class LoadManager {
    static NameSet initialSharedRes();

  public:
    // The platform's manifest of all bundles and their dependencies; may be dropped and reloaded.
    static inline std::shared_ptr<engine::BundleManifest> m_AssetBundleManifest;
    // The dependency list registered for a bundle loaded with dependencies.
    static inline NameMap<std::vector<std::string>> m_Dependencies;
    // Bundles whose arrival record is made in shared mode (filled by scripts).
    static inline NameSet m_atlasRes;
    // Every name whose load failed in this run, with the error text (none for a time-out).
    static inline NameMap<std::optional<std::string>> m_DownloadingErrors;
    // A record for each bundle requested with dependencies, until its release or failure.
    static inline NameMap<std::shared_ptr<LoadedAssetBundle>> m_LoadedAssetBundles;
    // Resources loaded outside the queue at start-up; never loaded or waited for as dependencies.
    static inline NameSet m_preloadedRes;
    // Resources that are never released.
    static inline NameSet m_sharedRes = initialSharedRes();
    // Every name ever loaded as a dependency.
    static inline NameSet m_isDep;
    // Error reports sent by the log hook in this run.
    static inline std::uint32_t totalErrorSend = 0;

    // The tables as at start-up (tests).
    static void reset();
};
