/*
 * Holds the quality settings in one shared record that all getters and setters reach through
 * settings(). Setters bring numbers into range before storing them, so getters return them as they
 * are. Choosing a level stores only its number and leaves the other settings alone.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// The position in this list is the quality level, so its length also sets the highest level
// accepted.
const std::array<std::string, 6> kNames{"Fastest", "Fast",      "Simple",
                                        "Good",    "Beautiful", "Fantastic"};

// The member defaults are what reset() restores; level 3 is "Good".
struct Settings {
    int level = 3;
    int pixelLightCount = 2;
    float shadowDistance = 40;
    int vSyncCount = 1;
    int antiAliasing = 0;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    BlendWeights blendWeights = BlendWeights::TwoBones;
    int masterTextureLimit = 0;
};

Settings& settings() {
    static Settings current;
    return current;
}

}  // namespace

std::span<const std::string> QualitySettings::names() {
    // The span looks at the static array itself, so it stays valid for the whole run.
    return kNames;
}

int QualitySettings::getQualityLevel() {
    return settings().level;
}

void QualitySettings::setQualityLevel(int level) {
    // With six names the range is 0 to 5, so 9 becomes 5 and -1 becomes 0.
    settings().level = std::clamp(level, 0, static_cast<int>(kNames.size()) - 1);
}

int QualitySettings::pixelLightCount() {
    return settings().pixelLightCount;
}

void QualitySettings::setPixelLightCount(int count) {
    settings().pixelLightCount = std::max(count, 0);
}

float QualitySettings::shadowDistance() {
    return settings().shadowDistance;
}

void QualitySettings::setShadowDistance(float distance) {
    settings().shadowDistance = std::max(distance, 0.0f);
}

int QualitySettings::vSyncCount() {
    return settings().vSyncCount;
}

void QualitySettings::setVSyncCount(int count) {
    settings().vSyncCount = std::clamp(count, 0, 2);
}

int QualitySettings::antiAliasing() {
    return settings().antiAliasing;
}

void QualitySettings::setAntiAliasing(int samples) {
    int chosen = 0;
    // The values must stay in rising order, as the last one not above `samples` wins: 6 gives 4,
    // 16 gives 8, and 1 leaves 0.
    for (int allowed : {2, 4, 8})
        if (samples >= allowed) chosen = allowed;
    settings().antiAliasing = chosen;
}

AnisotropicFiltering QualitySettings::anisotropicFiltering() {
    return settings().anisotropicFiltering;
}

void QualitySettings::setAnisotropicFiltering(AnisotropicFiltering filtering) {
    settings().anisotropicFiltering = filtering;
}

BlendWeights QualitySettings::blendWeights() {
    return settings().blendWeights;
}

void QualitySettings::setBlendWeights(BlendWeights weights) {
    settings().blendWeights = weights;
}

int QualitySettings::masterTextureLimit() {
    return settings().masterTextureLimit;
}

void QualitySettings::setMasterTextureLimit(int limit) {
    // The upper limit of 3 means textures shrink to an eighth at the most.
    settings().masterTextureLimit = std::clamp(limit, 0, 3);
}

void QualitySettings::reset() {
    settings() = Settings{};
}

}  // namespace engine
