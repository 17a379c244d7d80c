#pragma once

#include <cstdint>
#include <functional>

// Fills a freshly loaded scene with what the client builds from its tables: exits, NPCs and
// collect points (outside dungeons) and the scene's music and ambient sounds. Main thread only.
class ThingContainer {
  public:
    static constexpr std::int64_t kExitIdBase = 5000000;
    static constexpr std::int32_t kLastExitProto = 99999;
    static constexpr std::int32_t kFirstNpcProto = 100000;
    static constexpr std::int64_t kCollectIdScale = 1000;
    static constexpr std::int64_t kEffectIdBase = 100;

    void sceneChanged();
    void dispose();
    void genrateExit();
    void genrateNpc();
    void genrateCollect();
    void genrateSound();
    void genrateEffect();
    bool canShowSceneEffect() const { return true; }
};
