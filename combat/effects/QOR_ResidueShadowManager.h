#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "combat/effects/EffectOwner.h"
#include "combat/effects/QOR_ResidueShadowData.h"
#include "combat/effects/QOR_ResidueShadowObj.h"
#include "core/QOR_FrameTimeItem.h"

class LoadRequest;
namespace engine {
class Shader;
}

// Trails of after-images behind dashing and jumping entities: while a trail is on or an
// after-image still fades, one step per tick of the "default" frame timer snapshots each due
// entity and shows the snapshot with a pooled clone, which is retired after 1 s. Main thread
// only.
class QOR_ResidueShadowManager {
  public:
    static constexpr const char* kOutShader = "Custom/out_line_shadow";
    // Seconds an after-image is shown before it goes back to the pool.
    static constexpr float kShowTime = 1.0f;

    static QOR_ResidueShadowManager& getInstance();
    // A fresh manager, off the frame timer, its after-images disposed (tests).
    static void reset();

    QOR_ResidueShadowManager();
    QOR_ResidueShadowManager(const QOR_ResidueShadowManager&) = delete;
    QOR_ResidueShadowManager& operator=(const QOR_ResidueShadowManager&) = delete;

    // Switches the trail on, or changes its interval; the time of its last after-image stays.
    void addResidueShadow(std::int64_t tid, float interval);
    // Switches the trail off; after-images already shown fade out.
    void removeResidueShadow(std::int64_t tid);
    // Drops every trail and disposes every after-image.
    void dispose();
    // Takes the outline shader "out_line_inside" from a loaded bundle when none is set.
    void loadShaderComplete(LoadRequest& lr, const std::any& paramObj);
    void onEnterFrame();

    std::map<std::int64_t, QOR_ResidueShadowData> dic;
    bool isRunning = false;
    std::vector<std::shared_ptr<QOR_ResidueShadowObj>> list;
    std::shared_ptr<const engine::Shader> outShader;
    std::vector<std::shared_ptr<QOR_ResidueShadowObj>> pools;

  private:
    QOR_FrameTimeItem::OnTick0 stepCallback();
    void stop();
    void spawn(const std::shared_ptr<QOR_AnimationResidueData>& snapshot);

    std::mt19937 random_;
};
