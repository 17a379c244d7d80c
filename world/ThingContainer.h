#pragma once

#include <functional>
#include <memory>

#include "engine/core/Vector2.h"

class ThingData;

// Fills a freshly loaded scene with what the client builds from its tables: exits, NPCs and
// collect points (outside dungeons) and the scene's music and ambient sounds. Main thread only.
class ThingContainer {
  public:
    static constexpr std::int64_t kExitIdBase = 5000000;
    static constexpr std::int32_t kLastExitProto = 99999;
    static constexpr std::int32_t kFirstNpcProto = 100000;
    static constexpr std::int64_t kCollectIdScale = 1000;
    static constexpr std::int64_t kEffectIdBase = 100;

    // The map taps' side of the entity registry, until the tap goes through the registry's
    // own picking; unset steps do nothing.
    struct Registry {
        // The record of the entity under a screen point, or null.
        std::function<std::shared_ptr<ThingData>(engine::Vector2 screen)> thingAt;
        // Shows or hides a fighting entity's head title and hp bar (at its hp); others ignore it.
        std::function<void(std::int64_t roleId, bool show)> showHeadHp;
    };
    static inline Registry registry;
    // The map editor's population in edit mode, until the editor can do it.
    static inline std::function<void()> onEditorSceneChange;

    void sceneChanged();
    void dispose();
    void genrateExit();
    void genrateNpc();
    void genrateCollect();
    void genrateSound();
    void genrateEffect();
    bool canShowSceneEffect() const { return true; }
};
