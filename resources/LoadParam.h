#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Font.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Bytes.h"
#include "resources/LoadFileType.h"

// The result of a finished load, lent to callers under owner tags. Results are shared-owned:
// whoever keeps one (the loader's cache, a borrower, a dependant result) keeps a valid object.
// Destroy frees the payload and marks the result destroyed; from then on it is invalid, and
// borrowing and returning change nothing. Main thread only.
class LoadParam {
  public:
    LoadParam() = default;
    virtual ~LoadParam() = default;
    LoadParam(const LoadParam&) = delete;
    LoadParam& operator=(const LoadParam&) = delete;

    // The payload, by kind; filled by the load request.
    std::shared_ptr<engine::Bundle> assetbundle;
    std::shared_ptr<const engine::AudioClip> audioClip;
    std::optional<engine::Bytes> byteArr;
    LoadFileType fileType = LoadFileType::IMG;
    std::shared_ptr<const engine::Font> font;
    // The bundle's main or first asset.
    std::shared_ptr<engine::Asset> mainAsset;
    std::optional<std::string> text;
    std::shared_ptr<engine::Texture> texture2d;
    // The resource name.
    std::string url;
    // Dependency results that this result borrowed under its own name.
    std::vector<std::shared_ptr<LoadParam>> otherLoadParam;

    // One more reference for the owner tag.
    void getOut(std::string_view str);
    // One reference of the tag back; a tag that holds none is ignored.
    void returnTo(std::string_view str);
    bool haveEle() const { return !reference.empty(); }
    std::int32_t referenceCount(std::string_view tag) const;

    // Marks the result as used now and tells whether its payload is still there.
    bool checkRes();
    // Whether a release pass may destroy it; checkNoUse ignores the keep time.
    bool checkDispose(bool checkNoUse) const;
    virtual void Destroy();
    bool isDestroyed() const { return destroyed_; }

    // Logs each owner tag with its count, and shows the tag in the in-game log.
    void printReference() const;

    float keepTime() const { return _keepTime; }
    void keepTime(float seconds) { _keepTime = seconds; }
    // Real time (seconds since start-up) of the last use.
    float lastUseTime() const { return lastUseTime_; }

  private:
    float _keepTime = 2;
    float lastUseTime_ = 0;
    // A tag is present only while its count is above 0.
    std::map<std::string, std::int32_t, std::less<>> reference;
    bool destroyed_ = false;
};
