#pragma once

#include <functional>
#include <memory>

#include "engine/core/Vector2.h"

class MonsterData;
class QOR_ExitData;
class ScData;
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

    // The entity registry's side of population: it builds and registers the entity of a
    // record, or removes every entity but the hero. Installed by the registry until it can be
    // called directly; unset steps do nothing.
    struct Registry {
        std::function<void(std::shared_ptr<QOR_ExitData>)> addExitEffect;
        std::function<void(std::shared_ptr<MonsterData>)> addNpc;
        std::function<void(std::shared_ptr<MonsterData>)> addAnimal;
        std::function<void(std::shared_ptr<ScData>)> addEffect;
        std::function<void()> removeAll;
        // Re-applies the hiding settings, or the current action, of every entity.
        std::function<void()> updateShieldState;
        std::function<void()> resetAction;
        // The record of the entity under a screen point, or null.
        std::function<std::shared_ptr<ThingData>(engine::Vector2 screen)> thingAt;
        // Shows or hides a fighting entity's head title and hp bar (at its hp); others ignore it.
        std::function<void(std::int64_t roleId, bool show)> showHeadHp;
    };
    static inline Registry registry;
    // The map editor's population in edit mode, until the editor exists.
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
