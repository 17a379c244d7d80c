#pragma once

#include <span>
#include <string>

namespace engine {

// How many bones move one skinned vertex.
enum class BlendWeights { OneBone = 1, TwoBones = 2, FourBones = 4 };

// Whether textures are sampled anisotropically: never, where a texture asks for it, always.
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

// The drawing quality the game chose: a level out of the named ones and the settings scripts
// tune. Stored for the run; main thread only.
class QualitySettings {
  public:
    static std::span<const std::string> names();
    static int getQualityLevel();
    // Levels past the names are clamped to them.
    static void setQualityLevel(int level);

    static int pixelLightCount();
    static void setPixelLightCount(int count);
    static float shadowDistance();
    static void setShadowDistance(float distance);
    // 0, 1 or 2 frames waited per drawn frame; other values are clamped.
    static int vSyncCount();
    static void setVSyncCount(int count);
    // 0, 2, 4 or 8 samples; other values fall to the next lower one.
    static int antiAliasing();
    static void setAntiAliasing(int samples);
    static AnisotropicFiltering anisotropicFiltering();
    static void setAnisotropicFiltering(AnisotropicFiltering filtering);
    static BlendWeights blendWeights();
    static void setBlendWeights(BlendWeights weights);
    // Textures are drawn at 1/2^limit of their size.
    static int masterTextureLimit();
    static void setMasterTextureLimit(int limit);

    // The defaults again (tests).
    static void reset();
};

}  // namespace engine
