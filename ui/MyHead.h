#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class LoadParam;
class LoadRequest;
class PolygonImage;

namespace engine {
class Texture;
}

// A character's avatar in a disc: the custom photo from the memory cache, the file cache or the
// account service, or else the standard picture through the asset loader.
class MyHead : public engine::Component {
  public:
    static constexpr const char* kOwner = "MyHead";

    void TryLoadCustomHead(const std::string& charId, const std::string& headPath,
                           std::int32_t headid);
    void LoadHead(const std::string& headPath);
    void LoadLocalHeadSuccess(LoadRequest& request, const std::any& customParam);
    void LoadLocalHeadFailed(LoadRequest& request);
    engine::Routine LoadCustomHead(std::string charId, std::string headPath, std::int32_t headid);

    // Character identifiers enter file names and addresses only as plain decimal numbers.
    static bool isPlainDecimal(std::string_view charId);
    static std::filesystem::path cacheFile(const std::string& charId, std::int32_t headid);
    // The decoded photos of the run (tests).
    static void clearCache() { m_headTextureCache.clear(); }

    int retryCount = 0;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void show(std::shared_ptr<const engine::Texture> texture);
    void setAlpha(float alpha);
    void fallBack(const std::string& charId, const std::string& headPath);

    engine::Ref<PolygonImage> img;
    std::string headPath;
    std::shared_ptr<LoadParam> param;
    static inline std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>>
        m_headTextureCache;
};
